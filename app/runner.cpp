/*
 * Runs a JSON script of steps against a Game and gathers the outcome in a JSON report. Run looks
 * up each step's key in the Steps table and calls the function found there. Step functions act on
 * the runtime, the input or the prefs, and move game time on through AdvanceFrame and RunUntil.
 * Steps that test a state go through Check, which finds the value and leaves the comparison to
 * Compare. Both explain a failure in `why`; a text that begins with "bad condition" means the
 * script is malformed, not that the state is still unmet, and callers test for that prefix.
 */
#include "app/runner.h"

#include "platform/device.h"
#include "platform/headless/headless_device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/ui/selectable.h"
#include "platform/ui/automation.h"

#include <cmath>
#include <sstream>

namespace md {
namespace {

using Json = nlohmann::json;

// Shortens a value for a message. Invalid UTF-8 is replaced, because a plain dump would throw on
// it. The cut counts bytes and may split a character; Print copes with that by replacing as well.
template <typename J>
std::string Short(const J& j) {
  std::string s = j.dump(-1, ' ', false, J::error_handler_t::replace);
  return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

// Whichever alternative the variant holds becomes the matching JSON kind, so prefs go through the
// same Compare as fields.
Json PrefToJson(const PrefValue& v) {
  return std::visit([](const auto& x) { return Json(x); }, v);
}

// Values from scripts compare loosely by kind: numbers by value (floats within a small
// tolerance), strings and the rest exactly.
bool JsonEquals(const Json& actual, const Json& expected) {
  // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected 0.5
  // accepts 0.0001 either way, an expected 1000 accepts 0.1.
  if (actual.is_number() && expected.is_number()) {
    const double a = actual.get<double>();
    const double e = expected.get<double>();
    return std::abs(a - e) <= 1e-4 * std::max(1.0, std::abs(e));
  }
  // Lets a script write 1 or 0 for a boolean. It works in this direction only: an actual 1 does
  // not equal an expected true, since JSON values of those two kinds are unequal.
  if (actual.is_boolean() && expected.is_number_integer()) {
    return actual.get<bool>() == (expected.get<int64_t>() != 0);
  }
  return actual == expected;
}

}  // namespace

// Every comparison key present must hold, so {"at_least": 2, "at_most": 5} tests a range. The
// first one that fails sets `why` and ends the test.
bool Runner::Compare(const Json& actual, const Json& cond, std::string* why) {
  bool any = false;
  // Fetches the bound for at_least and at_most. The script's side is checked before the actual
  // value, so a bound that is not a number is reported as a bad condition whatever the value is.
  auto number = [&](const char* key, double& out) {
    if (!cond[key].is_number()) {
      *why = std::string("bad condition: \"") + key + "\" takes a number";
      return false;
    }
    if (!actual.is_number()) {
      *why = "the value is " + Short(actual) + ", not a number";
      return false;
    }
    out = cond[key].get<double>();
    return true;
  };
  if (cond.contains("equals")) {
    any = true;
    if (!JsonEquals(actual, cond["equals"])) {
      *why = "the value is " + Short(actual);
      return false;
    }
  }
  // A small tolerance, as for equals, so a value counted up in float steps meets its bound.
  if (cond.contains("at_least")) {
    any = true;
    double bound = 0.0;
    if (!number("at_least", bound)) return false;
    // With a bound of 3 the tolerance is 0.0003: 2.9998 passes and 2.999 fails.
    if (actual.get<double>() < bound - 1e-4 * std::max(1.0, std::abs(bound))) {
      *why = "the value is " + Short(actual) + ", below " + Short(cond["at_least"]);
      return false;
    }
  }
  if (cond.contains("at_most")) {
    any = true;
    double bound = 0.0;
    if (!number("at_most", bound)) return false;
    if (actual.get<double>() > bound + 1e-4 * std::max(1.0, std::abs(bound))) {
      *why = "the value is " + Short(actual) + ", above " + Short(cond["at_most"]);
      return false;
    }
  }
  if (cond.contains("contains")) {
    any = true;
    const Json& part = cond["contains"];
    bool found = false;
    if (actual.is_string() && part.is_string()) {
      found = actual.get<std::string>().find(part.get<std::string>()) != std::string::npos;
    } else if (actual.is_array()) {
      // An element matches when it equals the part or, for two strings, when it holds it as a
      // substring: ["Harbour Tug"] contains "Tug". An actual value that is neither string nor
      // array leaves `found` false and fails as unmet.
      for (const Json& e : actual) {
        found = found || JsonEquals(e, part) ||
                (e.is_string() && part.is_string() &&
                 e.get<std::string>().find(part.get<std::string>()) != std::string::npos);
      }
    }
    if (!found) {
      *why = "the value " + Short(actual) + " does not contain " + Short(part);
      return false;
    }
  }
  // Without this, a condition that names no comparison would pass whatever the value is.
  if (!any) {
    *why = "bad condition: needs \"equals\", \"at_least\", \"at_most\" or \"contains\"";
    return false;
  }
  return true;
}

namespace {

// The components of a registered class among the loaded objects; `live` ones first choice.
std::vector<Component*> ComponentsOf(Runtime& rt, std::string_view class_name, bool live_only) {
  std::vector<Component*> out;
  rt.ForEachObject([&](GameObject& o) {
    for (const auto& c : o.components()) {
      // Names are compared whole, so the script must give the class name exactly as TypeName
      // returns it.
      if (c->IsDestroyed() || c->TypeName() != class_name) continue;
      if (live_only && !c->IsActiveAndEnabled()) continue;
      out.push_back(c.get());
    }
  });
  return out;
}

// The one component a `call` or `field` names: the live one, or failing that the only one.
Component* PickComponent(Runtime& rt, std::string_view class_name, std::string* why) {
  // Asked first, so that a misspelt class gets a different message from a class that merely has no
  // component in the scene.
  if (!Registry::Global().Find(class_name)) {
    *why = "no component class \"" + std::string(class_name) + "\"";
    return nullptr;
  }
  // One live component wins even when inactive ones of its class exist. Several live ones are
  // refused, since picking one would make the script depend on object order.
  auto live = ComponentsOf(rt, class_name, true);
  if (live.size() == 1) return live[0];
  if (live.size() > 1) {
    *why = std::to_string(live.size()) + " live " + std::string(class_name) + " components";
    return nullptr;
  }
  // Reached only when none is live. A single inactive component is still unambiguous, so it can be
  // called or read.
  auto all = ComponentsOf(rt, class_name, false);
  if (all.size() == 1) return all[0];
  *why = all.empty() ? "no " + std::string(class_name) + " in scene \"" + rt.ActiveSceneName() + "\""
                     : std::to_string(all.size()) + " " + std::string(class_name) +
                           " components, none live";
  return nullptr;
}

// Splits at the first dot: "A.b.c" gives "A" and "b.c". Text with no dot, or with nothing before
// or after it, is refused, so on success both parts are non-empty.
bool SplitCall(const std::string& call, std::string& cls, std::string& member) {
  const size_t dot = call.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size()) return false;
  cls = call.substr(0, dot);
  member = call.substr(dot + 1);
  return true;
}

// A binding without an argument holds monostate and matches only a JSON null. Other kinds compare
// by JsonEquals, so numbers get its tolerance here too.
bool ArgMatches(const OpArg& arg, const Json& expected) {
  return std::visit(
      [&](const auto& v) -> bool {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return expected.is_null();
        else return JsonEquals(Json(v), expected);
      },
      arg);
}

// Longer than any scenario needs, short enough that frames counted from it fit an int.
constexpr double kMaxStepSeconds = 3600.0;
// The upper limit of one "frames" step; larger counts are refused, not clipped.
constexpr int64_t kMaxStepFrames = 1'000'000;

// Reports a bad value by throwing; Run catches it and turns it into a failed step, so step
// functions can use the result unchecked.
double StepSeconds(const Json& v, const char* what) {
  if (!v.is_number() || !(v.get<double>() >= 0)) {
    throw std::invalid_argument(std::string(what) + " must be a non-negative number of seconds");
  }
  if (v.get<double>() > kMaxStepSeconds) {
    throw std::invalid_argument(fmt::format("{} must be at most {} seconds, not {}", what,
                                            kMaxStepSeconds, v.dump()));
  }
  return v.get<double>();
}

// --- the built-in steps -------------------------------------------------------------------------

StepResult StepWait(Runner& r, const Json& step) {
  const double seconds = StepSeconds(step["wait"], "wait");
  const double dt = r.game().options().frame_step;
  // Rounds to the nearest frame, because the quotient of two doubles can land just below a whole
  // number and truncation would then lose a frame. At a step of 1/60, 0.5 s gives 30 frames. The
  // limit in StepSeconds keeps the count within an int at such steps.
  const int frames = static_cast<int>(std::llround(seconds / dt));
  for (int i = 0; i < frames; ++i) r.AdvanceFrame();
  return {true, "waited " + std::to_string(frames) + " frames"};
}

StepResult StepFrames(Runner& r, const Json& step) {
  // A number beyond the int64 range would change its value when read as int64, so unsigned numbers
  // are also compared as uint64 before the count is used.
  if (!step["frames"].is_number_integer() || step["frames"].get<int64_t>() < 0 ||
      (step["frames"].is_number_unsigned() && step["frames"].get<uint64_t>() > kMaxStepFrames) ||
      step["frames"].get<int64_t>() > kMaxStepFrames) {
    return {false, fmt::format("frames must be an integer from 0 to {}", kMaxStepFrames)};
  }
  const auto n = step["frames"].get<int64_t>();
  for (int64_t i = 0; i < n; ++i) r.AdvanceFrame();
  return {true, "ran " + std::to_string(n) + " frames"};
}

StepResult StepTap(Runner& r, const Json& step) {
  if (!step["tap"].is_string()) return {false, "tap needs an object path or name"};
  const std::string path = step["tap"].get<std::string>();
  std::string error;
  GameObject* target = r.game().runtime().Find(path, &error);
  if (!target) return {false, "cannot tap \"" + path + "\": " + error};
  ui::TapResult tap = ui::Tap(r.game().runtime(), *target);
  if (!tap.ok) return {false, "cannot tap \"" + path + "\": " + tap.message};
  const std::string tapped = target->Path();  // the tap may end the scene it was in
  // One frame runs after the tap, so the next step sees a game that has had a chance to react.
  r.AdvanceFrame();
  return {true, "tapped " + tapped};
}

StepResult StepBack(Runner& r, const Json&) {
  // The press comes before the frame, so that this frame is the one that can see it.
  Input::PressBack();
  r.AdvanceFrame();
  return {true, "back key pressed"};
}

StepResult StepNetwork(Runner& r, const Json& step) {
  if (!step["network"].is_boolean()) return {false, "network takes true or false"};
  const bool on = step["network"].get<bool>();
  // Only the headless device offers a switch for its network; with another device the step fails
  // and changes nothing. No frame runs here, so the game's reaction waits for a later step that
  // advances it.
  HeadlessDevice* device = dynamic_cast<HeadlessDevice*>(&Device::Get());
  if (!device) return {false, "the device of this run cannot change its network"};
  device->SetInternetReachable(on);
  (void)r;
  return {true, on ? "network on" : "network off"};
}

StepResult StepSetPref(Runner& r, const Json& step) {
  std::string error;
  // SeedPrefs takes JSON text, hence the dump of the already parsed value.
  if (!Game::SeedPrefs(r.game().prefs(), step["set_pref"].dump(), &error)) return {false, error};
  return {true, "stored " + Short(step["set_pref"])};
}

StepResult StepUntil(Runner& r, const Json& step) {
  double timeout = 10.0;
  if (step.contains("timeout")) timeout = StepSeconds(step["timeout"], "timeout");
  std::string why;
  const Json& cond = step["until"];
  // A malformed condition can't become true by waiting, so it fails at once instead of using up
  // the timeout. A condition that is merely unmet goes on to RunUntil.
  if (!r.Check(cond, &why) && why.rfind("bad condition", 0) == 0) return {false, why};
  // Each check overwrites `why`, so the timeout message gives the reason as it stood after the
  // last frame.
  const bool ok = r.RunUntil([&] { return r.Check(cond, &why); }, timeout);
  if (!ok) {
    std::ostringstream msg;
    msg << "timed out after " << timeout << " s waiting for " << Short(cond) << ": " << why;
    return {false, msg.str()};
  }
  return {true, "reached " + Short(cond)};
}

// Judges the present state and runs no frame; to let the game get there first, a script uses
// "until".
StepResult StepExpect(Runner& r, const Json& step) {
  std::string why;
  if (!r.Check(step["expect"], &why)) return {false, "expected " + Short(step["expect"]) + ": " + why};
  return {true, "as expected: " + Short(step["expect"])};
}

// Finds a button by the operation it is bound to, not by its path, then taps it as StepTap does.
// Exactly one button must match.
StepResult StepPress(Runner& r, const Json& step) {
  if (!step["press"].is_string()) return {false, "press needs \"Class.Operation\""};
  const std::string call = step["press"].get<std::string>();
  const bool with_arg = step.contains("arg");
  std::vector<ui::Button*> matches;
  for (ui::Button* b : ui::AllButtons(r.game().runtime())) {
    if (!ui::IsVisible(b->game_object()) || !b->IsInteractable()) continue;
    for (const OpBinding& binding : b->onClick) {
      if (binding.Describe() != call) continue;
      // Without "arg", a binding matches whatever its argument is. Giving "arg" tells apart
      // buttons that share an operation, such as level buttons bound with 1, 2 and 3.
      if (with_arg && !ArgMatches(binding.arg, step["arg"])) continue;
      matches.push_back(b);
      // A button with two matching bindings must count once, or it would look like two candidates
      // below.
      break;
    }
  }
  const std::string what = call + (with_arg ? " with " + step["arg"].dump() : std::string());
  if (matches.empty()) return {false, "no visible, interactable button is bound to " + what};
  if (matches.size() > 1) {
    std::string list;
    for (auto* b : matches) list += (list.empty() ? "" : ", ") + b->game_object().Path();
    return {false, std::to_string(matches.size()) + " buttons are bound to " + what + ": " + list};
  }
  // Taken before the tap, which may end the scene that holds the button.
  const std::string pressed = matches[0]->game_object().Path();
  ui::TapResult tap = ui::Tap(r.game().runtime(), matches[0]->game_object());
  if (!tap.ok) return {false, "cannot press " + what + ": " + tap.message};
  r.AdvanceFrame();
  return {true, "pressed " + pressed};
}

// Invokes an operation directly on a component, with no button involved, so visibility and
// interactability play no part. Arguments come as a list in "args" or as a single "arg"; "args"
// wins when both are there.
StepResult StepCall(Runner& r, const Json& step) {
  if (!step["call"].is_string()) return {false, "call needs \"Class.Operation\""};
  std::string cls, op_name, why;
  if (!SplitCall(step["call"].get<std::string>(), cls, op_name)) {
    return {false, "call needs \"Class.Operation\""};
  }
  Component* c = PickComponent(r.game().runtime(), cls, &why);
  if (!c) return {false, "cannot call " + cls + "." + op_name + ": " + why};
  const OpInfo* op = c->class_info()->FindOp(op_name);
  if (!op) return {false, cls + " has no operation \"" + op_name + "\""};
  const std::string what = cls + "." + op_name;
  if (step.contains("args")) {
    // Every argument in order: {"call": "LeaderBoard.AchivementProgress", "args": ["id", 50.0]}.
    const Json& given = step["args"];
    if (!given.is_array() || given.size() != op->args.size()) {
      return {false, what + " takes " + std::to_string(op->args.size()) + " arguments, \"args\" gives " +
                         (given.is_array() ? std::to_string(given.size()) : given.dump())};
    }
    std::vector<OpArg> args;
    // All arguments are converted to their declared kinds before the call, so a wrong one fails
    // the step without the operation having run.
    for (size_t i = 0; i < given.size(); ++i) {
      auto arg = ArgFromJson(given[i], op->args[i]);
      if (!arg) {
        return {false, what + ": argument " + std::to_string(i + 1) + " must be " +
                           std::string(ArgKindName(op->args[i])) + ", got " + given[i].dump()};
      }
      args.push_back(std::move(*arg));
    }
    op->call_args(*c, args);
    r.AdvanceFrame();
    return {true, "called " + what};
  }
  if (op->TakesSeveral()) {
    return {false, what + " takes " + std::to_string(op->args.size()) + " arguments: give them as \"args\""};
  }
  // A missing "arg" is passed on as null, and ArgFromJson decides whether the operation's kind
  // accepts that.
  auto arg = ArgFromJson(step.contains("arg") ? step["arg"] : Json(), op->arg);
  if (!arg) {
    return {false, what + " takes " + std::string(ArgKindName(op->arg))};
  }
  op->call(*c, *arg);
  r.AdvanceFrame();
  return {true, "called " + cls + "." + op_name};
}

}  // namespace

// --- runner ---------------------------------------------------------------------------------------

std::map<std::string, Runner::StepFn>& Runner::Steps() {
  // A local static is built on first use. Other source files add their steps from static
  // initialisers, whose order across files is not fixed, so a namespace-level map might not exist
  // yet when they run.
  static std::map<std::string, StepFn> steps = {
      {"wait", StepWait},     {"frames", StepFrames},   {"tap", StepTap},
      {"back", StepBack},     {"network", StepNetwork}, {"set_pref", StepSetPref},
      {"until", StepUntil},   {"expect", StepExpect},   {"press", StepPress},
      {"call", StepCall},
  };
  return steps;
}

// Adding a key that is already there replaces its function, built-in ones included.
void Runner::AddStep(const std::string& key, StepFn fn) { Steps()[key] = std::move(fn); }

// Empty until AddCondition fills it, and a local static for the same reason as Steps. Check
// handles its built-in keys itself and looks here last, so an added condition can't replace one of
// those.
std::map<std::string, Runner::CondFn>& Runner::Conditions() {
  static std::map<std::string, CondFn> conditions;
  return conditions;
}

void Runner::AddCondition(const std::string& key, CondFn fn) { Conditions()[key] = std::move(fn); }

Runner::Runner(Game& game) : game_(game) {}

// A frame driver, when set, takes the place of Game::Frame and gets the same fixed step. Steps
// that need time to pass should come through here, or they would bypass the driver.
void Runner::AdvanceFrame() {
  if (frame_driver_) frame_driver_(game_.options().frame_step);
  else game_.Frame(game_.options().frame_step);
}

// The timeout is game time, counted in frames of the fixed step, not real time. The condition is
// tested before the first frame, so one that already holds costs none. Part of a frame counts as a
// whole one: 0.01 s at a step of 1/60 allows one frame, and 0 allows none.
bool Runner::RunUntil(const std::function<bool()>& condition, double timeout) {
  if (condition()) return true;
  const double dt = game_.options().frame_step;
  const int64_t frames = static_cast<int64_t>(std::ceil(timeout / dt));
  for (int64_t i = 0; i < frames; ++i) {
    AdvanceFrame();
    if (condition()) return true;
  }
  return false;
}

// Resolves "Class.field" to a component and its field description. The spec must hold "field" or
// "set_field", since reading a missing key of a const JSON object is undefined. `field_out` is
// written only on success; on failure the result is null and `why` says what went wrong.
Component* Runner::FindField(const Json& spec, std::string* why, const FieldInfo** field_out) {
  std::string cls, field;
  const Json& name = spec.contains("field") ? spec["field"] : spec["set_field"];
  if (!name.is_string() || !SplitCall(name.get<std::string>(), cls, field)) {
    *why = "bad condition: needs \"Class.field\"";
    return nullptr;
  }
  Runtime& rt = game().runtime();
  Component* c = nullptr;
  if (spec.contains("on")) {
    // A component of that class on one object: a UI property (Image.fillAmount on a bar).
    if (!spec["on"].is_string()) {
      *why = "bad condition: \"on\" takes an object path";
      return nullptr;
    }
    GameObject* o = rt.Find(spec["on"].get<std::string>(), why);
    if (!o) return nullptr;
    c = o->GetComponent(cls);
    if (!c) {
      *why = "\"" + o->Path() + "\" has no " + cls;
      return nullptr;
    }
  } else {
    // Without "on" the class name alone must single out a component, by the rules of
    // PickComponent.
    c = PickComponent(rt, cls, why);
    if (!c) return nullptr;
  }
  // A component without class info is treated like one that lacks the field.
  const FieldInfo* f = c->class_info() ? c->class_info()->FindField(field) : nullptr;
  if (!f) {
    *why = "bad condition: " + cls + " has no field \"" + field + "\"";
    return nullptr;
  }
  *field_out = f;
  return c;
}

// The first key found decides, in the order scene, text, pref, field, then the added conditions;
// {"scene": ..., "text": ...} tests the scene alone. `why` must not be null, and it has meaning
// only when the result is false.
bool Runner::Check(const Json& cond, std::string* why) {
  Runtime& rt = game_.runtime();
  if (!cond.is_object()) {
    *why = "bad condition: expected an object";
    return false;
  }
  if (cond.contains("scene")) {
    if (rt.ActiveSceneName() == cond["scene"]) return true;
    *why = "scene is \"" + rt.ActiveSceneName() + "\"";
    return false;
  }
  if (cond.contains("text")) {
    if (!cond["text"].is_string()) {
      *why = "bad condition: text must be a string";
      return false;
    }
    const auto texts = ui::VisibleTexts(rt);
    for (const auto& t : texts) {
      // The whole text must be equal: "NEXT" does not match a label that reads "NEXT LEVEL".
      if (t == cond["text"].get<std::string>()) return true;
    }
    Json shown = texts;
    *why = "visible texts are " + Short(shown);
    return false;
  }
  if (cond.contains("pref")) {
    if (!cond["pref"].is_string()) {
      *why = "bad condition: pref needs a key";
      return false;
    }
    const auto& entries = game_.prefs().Entries();
    auto it = entries.find(cond["pref"].get<std::string>());
    // An absent key is unmet, not malformed, so "until" can wait for the game to store it.
    if (it == entries.end()) {
      *why = "\"" + cond["pref"].get<std::string>() + "\" is absent";
      return false;
    }
    const Json actual = PrefToJson(it->second);
    if (Compare(actual, cond, why)) return true;
    // Names the pref in the message, but leaves a "bad condition" text alone: callers look for
    // that prefix at the very start.
    if (why->rfind("bad condition", 0) != 0) *why = "\"" + it->first + "\": " + *why;
    return false;
  }
  if (cond.contains("field")) {
    // Split here as well as in FindField, because the message below needs both names.
    std::string cls, field;
    if (!cond["field"].is_string() || !SplitCall(cond["field"].get<std::string>(), cls, field)) {
      *why = "bad condition: field needs \"Class.field\"";
      return false;
    }
    const FieldInfo* f = nullptr;
    Component* c = FindField(cond, why, &f);
    if (!c) return false;
    const Json actual = f->write(*c);
    if (Compare(actual, cond, why)) return true;
    if (why->rfind("bad condition", 0) != 0) *why = cls + "." + field + ": " + *why;
    return false;
  }
  // The map is sorted, so when a condition holds two added keys the alphabetically first one
  // decides.
  for (const auto& [key, fn] : Conditions()) {
    if (cond.contains(key)) return fn(*this, cond, why);
  }
  *why = "bad condition: " + Short(cond);
  return false;
}

nlohmann::ordered_json Runner::Report(bool passed, const nlohmann::ordered_json& steps) const {
  using Ordered = nlohmann::ordered_json;
  // The ordered JSON type keeps keys as inserted, so the report lists them in the order written
  // here.
  Ordered prefs = Ordered::object();
  // A script that ends after "quit" reports what the game saved as it quit.
  std::unique_ptr<PrefStore> reopened;
  if (!game_.running()) reopened = game_.backends().open_prefs(game_.data_dir());
  const PrefStore& store = reopened ? *reopened : game_.prefs();
  for (const auto& [key, value] : store.Entries()) {
    prefs[key] = {{"type", PrefTypeName(TypeOf(value))}, {"value", PrefToJson(value)}};
  }
  // Every run of the game the script went through ("restart" begins a new one).
  Ordered log = Ordered::array();
  // Earlier runs come before the current journal, which keeps the entries in the order the runs
  // took place. Records below warning level are left out.
  for (const auto& records : {game_.earlier_runs_log().Records(), Log::Journal()}) {
    for (const auto& rec : records) {
      if (rec.level < LogLevel::kWarning) continue;
      log.push_back({{"level", LogLevelName(rec.level)}, {"text", rec.text}});
    }
  }
  return Ordered{{"passed", passed},
              {"scene", game_.running() ? game_.runtime().ActiveSceneName() : std::string()},
              {"prefs", prefs},
              {"steps", steps},
              {"log", log}};
}

std::string Runner::Print(const nlohmann::ordered_json& report) {
  // Messages and log texts may hold broken UTF-8, for example from a cut in Short; replacing it
  // keeps the dump from throwing and losing the whole report.
  return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Script errors end in a report too: text that does not parse, or has no "steps" array, yields a
// single failed entry with index 0. Otherwise each step gets one entry, including those not run
// after a stop, so indexes match the script.
nlohmann::ordered_json Runner::Run(const std::string& script_text) {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  Json script;
  try {
    script = Json::parse(script_text);
  } catch (const Json::exception& e) {
    steps.push_back({{"index", 0}, {"ok", false}, {"message", std::string("bad script: ") + e.what()}});
    return Report(false, steps);
  }
  if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) {
    steps.push_back({{"index", 0}, {"ok", false}, {"message", "bad script: expected {\"steps\": [...]}"}});
    return Report(false, steps);
  }
  bool passed = true;
  bool stopped = false;
  const Json& list = script["steps"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& step = list[i];
    StepResult result;
    // A failed check is recorded and the script goes on, so one run reports every check; a
    // step that acts (a tap, a wait for a state) stops the run, since what follows builds on it.
    const bool check_only = step.is_object() && (step.contains("expect") || step.contains("expect_not"));
    if (stopped) {
      result = {false, "not run: an earlier step failed"};
    } else if (!step.is_object()) {
      result = {false, "a step must be an object"};
    } else if (!game_.running() && !step.contains("restart")) {
      result = {false, "the game has quit; {\"restart\": true} starts it again"};
    } else {
      const StepFn* fn = nullptr;
      // Keys come in alphabetical order and the first one in the table picks the step; the rest
      // are parameters. A new step must therefore not be named like a parameter: a step called
      // "arg" would take over {"arg": 2, "call": "A.b"}.
      for (auto it = step.begin(); it != step.end() && !fn; ++it) {
        auto found = Steps().find(it.key());
        if (found != Steps().end()) fn = &found->second;
      }
      if (!fn) {
        result = {false, "unknown step " + Short(step)};
      } else {
        // Step functions may throw on values of the wrong kind, as StepSeconds and the JSON
        // getters do. That becomes a failed step, and the report is still made.
        try {
          result = (*fn)(*this, step);
        } catch (const std::exception& e) {
          result = {false, std::string("bad step: ") + e.what()};
        }
      }
    }
    // After a failed tap, a later "expect" is listed as not run. After a failed "expect", a later
    // tap still runs, but the script as a whole has failed.
    if (!result.ok) {
      passed = false;
      if (!check_only) stopped = true;
    }
    steps.push_back({{"index", i}, {"ok", result.ok}, {"message", result.message}});
  }
  return Report(passed, steps);
}

}  // namespace md
