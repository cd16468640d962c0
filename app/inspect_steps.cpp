// Scenario steps and conditions that look at what QA checks by eye, and two that steer a run:
//   {"set_field": "UIManager.remianingTime", "to": 2}  writes a registered field now (with "on":
//                                                PATH, the component on that object)
//   {"restart": true}                            quits the game and starts it again on the same
//                                                data folder (from build position 0, or
//                                                {"restart": {"scene": "Game Play"}}); a window
//                                                run keeps its window for the new game
//   {"quit": true}                               quits the game; only "restart" may follow
// Conditions for until / expect / expect_not, each with the comparisons of Runner::Compare:
//   {"position": PATH}, {"rotation": PATH}, {"scale": PATH}   world position, world rotation
//                                                (Euler degrees) or local scale: "equals" [x, y, z]
//                                                within "within" (default 0.01), or one "axis"
//                                                ("x", "y", "z") as a number
//   {"absent": PATH}                             no such object (or it is being destroyed)
//   {"interactable": PATH}                       a button that takes a tap now ("equals": false
//                                                for one that does not)
//   {"text_contains": "EARN"}                    a visible text holds it
//   {"device": "vibrations" | "opened" | "sleep_timeout"}   the device's records: the count of
//                                                vibrations, the opened addresses (a list) and
//                                                the sleep time-out ("never", "system")
//   {"voice": "sounds/engine.ogg"}               a voice of that clip plays; "loop": bool, and
//                                                comparisons on its volume

#include "app/runner.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/headless/headless_device.h"
#include "platform/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/selectable.h"

#include <cmath>
#include <string>

namespace md {
namespace {

using Json = Runner::Json;

std::string Dump(const Json& j) {
  std::string s = j.dump();
  return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

// --- steps ----------------------------------------------------------------------------------------

// What a field decoder asks of a loader, for one value written by a script.
class ScriptFieldContext final : public FieldContext {
 public:
  explicit ScriptFieldContext(Runtime& rt) : rt_(rt) {}
  void Fail(std::string message) override {
    if (error_.empty()) error_ = std::move(message);
  }
  void Defer(std::function<void()> step) override { step(); }
  GameObject* ResolvePath(std::string_view path) override {
    std::string why;
    GameObject* o = rt_.Find(path, &why);
    if (!o) Fail(why);
    return o;
  }
  const Template* ResolveTemplate(std::string_view name) override {
    Fail("a script cannot name template \"" + std::string(name) + "\"");
    return nullptr;
  }
  const std::string& error() const { return error_; }

 private:
  Runtime& rt_;
  std::string error_;
};

StepResult StepSetField(Runner& r, const Json& step) {
  if (!step.contains("to")) return {false, "set_field needs \"Class.field\" and \"to\""};
  std::string why;
  const FieldInfo* field = nullptr;
  Component* c = r.FindField(step, &why, &field);
  if (!c) return {false, "cannot set " + Dump(step["set_field"]) + ": " + why};
  // Decode into a scratch copy first: a value of the wrong kind leaves the field as it was.
  const Json before = field->write(*c);
  ScriptFieldContext ctx(r.game().runtime());
  field->read(*c, step["to"], ctx);
  if (!ctx.error().empty()) {
    ScriptFieldContext undo(r.game().runtime());
    field->read(*c, before, undo);
    return {false, "cannot set " + step["set_field"].get<std::string>() + " to " + Dump(step["to"]) +
                       ": " + ctx.error()};
  }
  return {true, "set " + step["set_field"].get<std::string>() + " to " + Dump(field->write(*c))};
}

StepResult StepRestart(Runner& r, const Json& step) {
  const Json& v = step["restart"];
  std::optional<std::string> scene;
  if (v.is_object() && v.contains("scene")) {
    if (!v["scene"].is_string()) return {false, "restart: \"scene\" takes a scene name"};
    scene = v["scene"].get<std::string>();
  } else if (!v.is_boolean() || !v.get<bool>()) {
    return {false, "restart takes true or {\"scene\": name}"};
  }
  const bool started = r.game().Restart(scene);
  r.GameChanged();
  if (!started) return {false, "the game did not start again: " + r.game().error()};
  return {true, "started again in \"" + r.game().runtime().ActiveSceneName() + "\""};
}

StepResult StepQuit(Runner& r, const Json& step) {
  if (!step["quit"].is_boolean() || !step["quit"].get<bool>()) return {false, "quit takes true"};
  r.game().Stop();
  r.GameChanged();
  return {true, "quit"};
}

// --- conditions -----------------------------------------------------------------------------------

GameObject* Lookup(Runner& r, const Json& path, std::string* why) {
  if (!path.is_string()) {
    *why = "bad condition: needs an object path";
    return nullptr;
  }
  return r.game().runtime().Find(path.get<std::string>(), why);
}

Json Vector(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

bool CheckTransform(Runner& r, const Json& cond, std::string* why, const char* kind) {
  GameObject* o = Lookup(r, cond[kind], why);
  if (!o) return false;
  const std::string what = std::string(kind);
  Vec3 value;
  if (what == "position") value = o->Position();
  else if (what == "rotation") value = ToEulerDegrees(o->Rotation());
  else value = o->transform().local_scale;
  if (cond.contains("axis")) {
    const Json& axis = cond["axis"];
    const int i = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
    if (i < 0) {
      *why = "bad condition: \"axis\" is \"x\", \"y\" or \"z\"";
      return false;
    }
    if (Runner::Compare(Json(value[i]), cond, why)) return true;
    if (why->rfind("bad condition", 0) != 0) *why = o->Path() + " " + what + " " + axis.get<std::string>() + ": " + *why;
    return false;
  }
  const Json& want = cond["equals"];
  if (!want.is_array() || want.size() != 3 || !want[0].is_number() || !want[1].is_number() || !want[2].is_number()) {
    *why = "bad condition: " + what + " needs \"equals\": [x, y, z] or an \"axis\" with a comparison";
    return false;
  }
  const double within = cond.contains("within") && cond["within"].is_number() ? cond["within"].get<double>() : 0.01;
  for (int i = 0; i < 3; ++i) {
    double d = std::abs(static_cast<double>(value[i]) - want[i].get<double>());
    if (what == "rotation") d = std::abs(std::remainder(d, 360.0));  // 359 degrees is -1
    if (d > within) {
      *why = o->Path() + " " + what + " is " + Dump(Vector(value));
      return false;
    }
  }
  return true;
}

bool CheckAbsent(Runner& r, const Json& cond, std::string* why) {
  if (!cond["absent"].is_string()) {
    *why = "bad condition: absent needs an object path";
    return false;
  }
  std::string error;
  GameObject* o = r.game().runtime().Find(cond["absent"].get<std::string>(), &error);
  if (!o && error.find("not unique") == std::string::npos) return true;
  *why = o ? "\"" + o->Path() + "\" is there" : error;
  return false;
}

bool CheckInteractable(Runner& r, const Json& cond, std::string* why) {
  GameObject* o = Lookup(r, cond["interactable"], why);
  if (!o) return false;
  auto* button = o->GetComponent<ui::Selectable>();
  if (!button) {
    *why = "bad condition: \"" + o->Path() + "\" is not a button";
    return false;
  }
  const bool takes = ui::IsVisible(*o) && button->IsInteractable();
  const Json& eq = cond.contains("equals") ? cond["equals"] : Json(true);
  if (!eq.is_boolean()) {
    *why = "bad condition: interactable compares with true or false";
    return false;
  }
  const bool want = eq.get<bool>();
  if (takes == want) return true;
  *why = "\"" + o->Path() + (takes ? "\" takes taps" : ui::IsVisible(*o) ? "\" is not interactable" : "\" is hidden");
  return false;
}

bool CheckTextContains(Runner& r, const Json& cond, std::string* why) {
  if (!cond["text_contains"].is_string()) {
    *why = "bad condition: text_contains needs a text";
    return false;
  }
  const std::string part = cond["text_contains"].get<std::string>();
  const auto texts = ui::VisibleTexts(r.game().runtime());
  for (const auto& t : texts) {
    if (t.find(part) != std::string::npos) return true;
  }
  *why = "visible texts are " + Dump(Json(texts));
  return false;
}

bool CheckDevice(Runner&, const Json& cond, std::string* why) {
  const auto* device = dynamic_cast<const HeadlessDevice*>(&Device::Get());
  if (!device) {
    *why = "the device of this run keeps no records";
    return false;
  }
  const Json& what = cond["device"];
  Json value;
  if (what == "vibrations") value = device->vibrations();
  else if (what == "opened") value = device->opened_urls();
  else if (what == "sleep_timeout") value = device->sleep_timeout() == SleepTimeout::kNever ? "never" : "system";
  else {
    *why = "bad condition: device reads \"vibrations\", \"opened\" or \"sleep_timeout\"";
    return false;
  }
  if (Runner::Compare(value, cond, why)) return true;
  if (why->rfind("bad condition", 0) != 0) *why = "device " + what.get<std::string>() + ": " + *why;
  return false;
}

bool CheckVoice(Runner&, const Json& cond, std::string* why) {
  if (!cond["voice"].is_string()) {
    *why = "bad condition: voice needs a clip";
    return false;
  }
  const std::string clip = cond["voice"].get<std::string>();
  const bool compares = cond.contains("equals") || cond.contains("at_least") || cond.contains("at_most");
  Json playing = Json::array();
  std::string last;
  for (const auto& v : Audio::Mixer().Voices()) {
    playing.push_back({{"clip", v.clip}, {"loop", v.loop}, {"volume", v.volume}});
    if (v.clip != clip) continue;
    if (cond.contains("loop") && cond["loop"] != v.loop) continue;
    if (compares && !Runner::Compare(Json(v.volume), cond, &last)) continue;
    return true;
  }
  if (last.rfind("bad condition", 0) == 0) {
    *why = last;
    return false;
  }
  *why = "voices playing: " + Dump(playing);
  return false;
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("set_field", StepSetField);
  Runner::AddStep("restart", StepRestart);
  Runner::AddStep("quit", StepQuit);
  for (const char* kind : {"position", "rotation", "scale"}) {
    Runner::AddCondition(kind, [kind](Runner& r, const Json& c, std::string* why) {
      return CheckTransform(r, c, why, kind);
    });
  }
  Runner::AddCondition("absent", CheckAbsent);
  Runner::AddCondition("interactable", CheckInteractable);
  Runner::AddCondition("text_contains", CheckTextContains);
  Runner::AddCondition("device", CheckDevice);
  Runner::AddCondition("voice", CheckVoice);
  return true;
}();

}  // namespace
}  // namespace md
