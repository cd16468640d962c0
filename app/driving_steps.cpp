// Scenario steps that drive the player's vehicle:
//   {"drive": {"throttle": 1, "brake": 0, "steer": -0.5, "handbrake": false}}
//       held until the next drive step; missing values are 0 (false); values are clamped to
//       their ranges (throttle and brake 0..1, steer -1 left .. 1 right);
//   {"drive": null}      hands the vehicle back to the player's controls;
//   {"autopilot": true}  the vehicle drives the level's route by itself (false: it stops doing so);
//   {"autopilot": "human", "seed": 3}  a person's way of driving the route: keys pressed or not,
//       a 0.25 s reaction and an unsteady hand (the seed picks the hand), through the player's
//       own steering;
//   {"autopilot": "keyboard"} / {"autopilot": "gamepad"}  the same decisions played through
//       the keys or the virtual gamepad of a window run (app/window_steps.h).
// Both take effect from the next frame and run no frames themselves.
//   {"wait_for_tag": "TrafficCar", "timeout": 10}   frames until an active object has the tag
//       (traffic appears once the player drives); fails after `timeout` seconds.

#include "app/runner.h"
#include "app/window_steps.h"

#include "platform/physics_vehicle.h"

namespace md {
namespace {

using Json = nlohmann::json;

StepResult StepDrive(Runner&, const Json& step) {
  const Json& d = step["drive"];
  if (d.is_null()) {
    VehicleController::SetScriptedInput(std::nullopt);
    return {true, "drive: back to the player's controls"};
  }
  if (!d.is_object()) return {false, "drive takes {\"throttle\", \"brake\", \"steer\", \"handbrake\"} or null"};
  DriveInput in;
  for (const auto& [key, value] : d.items()) {
    if (key == "handbrake") {
      if (!value.is_boolean()) return {false, "drive: handbrake must be true or false"};
      in.handbrake = value.get<bool>();
      continue;
    }
    if (key != "throttle" && key != "brake" && key != "steer") {
      return {false, "drive: unknown input \"" + key + "\" (throttle, brake, steer, handbrake)"};
    }
    if (!value.is_number()) return {false, "drive: " + key + " must be a number"};
    const float v = value.get<float>();
    (key == "throttle" ? in.throttle : key == "brake" ? in.brake : in.steer) = v;
  }
  VehicleController::SetScriptedInput(in);
  const DriveInput held = *VehicleController::ScriptedInput();
  return {true, "drive: throttle " + std::to_string(held.throttle) + ", brake " +
                    std::to_string(held.brake) + ", steer " + std::to_string(held.steer) +
                    (held.handbrake ? ", handbrake" : "")};
}

StepResult StepAutopilot(Runner&, const Json& step) {
  if (step["autopilot"].is_string() && step["autopilot"].get<std::string>() == "human") {
    uint32_t seed = 1;
    if (step.contains("seed")) {
      if (!step["seed"].is_number_unsigned()) return {false, "autopilot \"human\": seed must be a whole number"};
      seed = step["seed"].get<uint32_t>();
    }
    StopInputAutopilot();
    VehicleController::SetAutopilot(false);
    VehicleController::SetHumanDriver(seed);
    return {true, "human-like driver, seed " + std::to_string(seed)};
  }
  VehicleController::SetHumanDriver(std::nullopt);
  if (step["autopilot"].is_string()) return StartInputAutopilot(step["autopilot"].get<std::string>());
  if (!step["autopilot"].is_boolean()) return {false, "autopilot takes true, false, \"keyboard\" or \"gamepad\""};
  const bool on = step["autopilot"].get<bool>();
  StopInputAutopilot();
  VehicleController::SetAutopilot(on);
  return {true, on ? "autopilot on" : "autopilot off"};
}

StepResult StepWaitForTag(Runner& r, const Json& step) {
  if (!step["wait_for_tag"].is_string()) return {false, "wait_for_tag takes a tag name"};
  const std::string tag = step["wait_for_tag"].get<std::string>();
  double timeout = 10.0;
  if (step.contains("timeout")) {
    if (!step["timeout"].is_number() || step["timeout"].get<double>() < 0) {
      return {false, "wait_for_tag: timeout must be a non-negative number of seconds"};
    }
    timeout = step["timeout"].get<double>();
  }
  if (!r.RunUntil([&] { return r.game().runtime().FindWithTag(tag) != nullptr; }, timeout)) {
    return {false, "no active object was tagged \"" + tag + "\" within " + std::to_string(timeout) + " s"};
  }
  return {true, "an object is tagged \"" + tag + "\""};
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("wait_for_tag", StepWaitForTag);
  Runner::AddStep("drive", StepDrive);
  Runner::AddStep("autopilot", StepAutopilot);
  return true;
}();

}  // namespace
}  // namespace md
