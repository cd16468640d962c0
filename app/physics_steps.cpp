// Scenario steps that report physics events, so missions can be played headless before the
// physics backend raises them itself:
//   {"contact": "Player", "with_tag": "TrafficCar"}   a new collision contact
//   {"trigger": "Player", "with": "Level/Finish"}     a new trigger entry
// The first object is a path or a unique name; the partner is a path or name ("with") or the
// first active object of a tag ("with_tag"). The event goes through Runtime::QueueContact, so it
// arrives in the next fixed step like a real one; the step runs frames until a fixed step has
// run (at most "timeout" seconds, default 10), and fails when none did, for example because the
// game stands at time scale 0.
//   {"expect_not": COND}                             COND (as for "expect") does not hold now,
//                                                     e.g. {"expect_not": {"text": "NEXT"}}

#include "app/runner.h"

#include "platform/runtime.h"

#include <sstream>

namespace md {
namespace {

using Json = nlohmann::json;

GameObject* Partner(Runtime& rt, const Json& step, std::string* why) {
  if (step.contains("with_tag")) {
    if (!step["with_tag"].is_string()) {
      *why = "with_tag must be a tag name";
      return nullptr;
    }
    const std::string tag = step["with_tag"].get<std::string>();
    GameObject* found = rt.FindWithTag(tag);
    if (!found) *why = "no active object is tagged \"" + tag + "\"";
    return found;
  }
  if (step.contains("with")) {
    if (!step["with"].is_string()) {
      *why = "with must be an object path or name";
      return nullptr;
    }
    const std::string path = step["with"].get<std::string>();
    std::string error;
    GameObject* found = rt.Find(path, &error);
    if (!found) *why = "\"" + path + "\": " + error;
    return found;
  }
  *why = "name the other object with \"with\" (path or name) or \"with_tag\"";
  return nullptr;
}

StepResult ReportEvent(Runner& r, const Json& step, const char* key, bool is_trigger) {
  Runtime& rt = r.game().runtime();
  if (!step[key].is_string()) return {false, std::string(key) + " needs an object path or name"};
  const std::string path = step[key].get<std::string>();
  std::string error;
  GameObject* self = rt.Find(path, &error);
  if (!self) return {false, std::string(key) + " \"" + path + "\": " + error};
  std::string why;
  GameObject* other = Partner(rt, step, &why);
  if (!other) return {false, std::string(key) + " with " + why};
  if (other == self) return {false, std::string(key) + ": an object cannot touch itself"};

  double timeout = 10.0;
  if (step.contains("timeout")) {
    if (!step["timeout"].is_number() || step["timeout"].get<double>() < 0) {
      return {false, "timeout must be a non-negative number of seconds"};
    }
    timeout = step["timeout"].get<double>();
  }
  const std::string what = self->Path() + " and " + other->Path();
  rt.QueueContact(*self, *other, is_trigger);
  const double fixed_before = rt.time().fixed_time;
  const bool delivered = r.RunUntil([&] { return rt.time().fixed_time > fixed_before; }, timeout);
  if (!delivered) {
    std::ostringstream msg;
    msg << "no fixed step ran within " << timeout << " s (time scale " << rt.time().time_scale
        << "), so the " << key << " of " << what << " was not delivered";
    return {false, msg.str()};
  }
  return {true, std::string(is_trigger ? "trigger entry" : "contact") + " of " + what};
}

StepResult ExpectNot(Runner& r, const Json& step) {
  std::string why;
  if (r.Check(step["expect_not"], &why)) {
    return {false, "expected not " + step["expect_not"].dump() + ", but it holds"};
  }
  if (why.rfind("bad condition", 0) == 0) return {false, why};
  return {true, "as expected, not " + step["expect_not"].dump() + ": " + why};
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("contact", [](Runner& r, const Json& step) {
    return ReportEvent(r, step, "contact", false);
  });
  Runner::AddStep("trigger", [](Runner& r, const Json& step) {
    return ReportEvent(r, step, "trigger", true);
  });
  Runner::AddStep("expect_not", ExpectNot);
  return true;
}();

}  // namespace
}  // namespace md
