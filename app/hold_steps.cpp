// Scenario steps on the game held under something full-screen (Runtime::SetHeld), and on values
// that must stand still meanwhile:
//   {"held": true}                                   the game is held now (false: it runs)
//   {"remember": "clock", "field": "UIManager.mytime"}   keeps a field's value under a name
//   {"remember": "player", "object": "Player"}       keeps an object's world position
//   {"remember": "traffic", "tag": "TrafficCar"}     keeps the positions of the active objects
//                                                    with that tag, in scene order
//   {"same": "clock"}                                the value is now what was kept, exactly
//   {"same": "clock", "within": 0.02}                ... or differs by at most that much
//   {"moved": "clock", "by_more_than": 0.5}          it differs by more than that (default 0)

#include "app/runner.h"

#include "platform/registry.h"
#include "platform/runtime.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace md {
namespace {

using Json = nlohmann::json;

struct Kept {
  Json spec;                   // how the value was read (field, object or tag)
  std::vector<double> values;  // the numbers read then
};

struct KeptValues {
  std::map<std::string, Kept> by_name;
};

// The numbers of a JSON value, depth first (a number, or arrays of them such as a position).
bool Numbers(const Json& v, std::vector<double>& out) {
  if (v.is_boolean()) {
    out.push_back(v.get<bool>() ? 1.0 : 0.0);
    return true;
  }
  if (v.is_number()) {
    out.push_back(v.get<double>());
    return true;
  }
  if (!v.is_array()) return false;
  for (const auto& e : v) {
    if (!Numbers(e, out)) return false;
  }
  return true;
}

void AddPosition(const GameObject& o, std::vector<double>& out) {
  const Vec3 p = o.Position();
  out.insert(out.end(), {p.x, p.y, p.z});
}

// Reads what `spec` names now.
bool Read(Runner& r, const Json& spec, std::vector<double>& out, std::string* why) {
  Runtime& rt = r.game().runtime();
  if (spec.contains("field")) {
    const FieldInfo* f = nullptr;
    Component* c = r.FindField(spec, why, &f);
    if (!c) return false;
    if (!Numbers(f->write(*c), out)) {
      *why = spec["field"].dump() + " is not a number";
      return false;
    }
    return true;
  }
  if (spec.contains("object") && spec["object"].is_string()) {
    GameObject* o = rt.Find(spec["object"].get<std::string>(), why);
    if (!o) return false;
    AddPosition(*o, out);
    return true;
  }
  if (spec.contains("tag") && spec["tag"].is_string()) {
    for (GameObject* o : rt.FindObjectsWithTag(spec["tag"].get<std::string>())) AddPosition(*o, out);
    if (out.empty()) *why = "no active object is tagged " + spec["tag"].dump();
    return !out.empty();
  }
  *why = "remember needs a \"field\", an \"object\" or a \"tag\"";
  return false;
}

std::string Text(const std::vector<double>& v) {
  Json j = v;
  const std::string s = j.dump();
  return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

StepResult StepHeld(Runner& r, const Json& step) {
  if (!step["held"].is_boolean()) return {false, "held takes true or false"};
  const bool held = r.game().runtime().Held();
  const std::string now = held ? "the game is held" : "the game runs";
  return {held == step["held"].get<bool>(), now};
}

StepResult StepRemember(Runner& r, const Json& step) {
  if (!step["remember"].is_string()) return {false, "remember takes a name"};
  Kept kept{step, {}};
  std::string why;
  if (!Read(r, step, kept.values, &why)) return {false, "remember: " + why};
  const std::string message = step["remember"].get<std::string>() + " = " + Text(kept.values);
  r.game().runtime().ModuleState<KeptValues>().by_name[step["remember"].get<std::string>()] = std::move(kept);
  return {true, message};
}

// The largest difference between the kept value and the value now; false when it cannot be read.
bool Difference(Runner& r, const std::string& name, double* diff, std::string* message) {
  auto& kept = r.game().runtime().ModuleState<KeptValues>().by_name;
  const auto it = kept.find(name);
  if (it == kept.end()) {
    *message = "nothing is kept as \"" + name + "\"";
    return false;
  }
  std::vector<double> now;
  std::string why;
  if (!Read(r, it->second.spec, now, &why)) {
    *message = why;
    return false;
  }
  *message = name + " was " + Text(it->second.values) + ", is " + Text(now);
  if (now.size() != it->second.values.size()) {
    *diff = INFINITY;
    return true;
  }
  *diff = 0.0;
  for (size_t i = 0; i < now.size(); ++i) *diff = std::max(*diff, std::abs(now[i] - it->second.values[i]));
  return true;
}

StepResult StepSame(Runner& r, const Json& step) {
  if (!step["same"].is_string()) return {false, "same takes a name that remember kept"};
  const double within = step.value("within", 0.0);
  double diff = 0.0;
  std::string message;
  if (!Difference(r, step["same"].get<std::string>(), &diff, &message)) return {false, message};
  return {diff <= within, message};
}

StepResult StepMoved(Runner& r, const Json& step) {
  if (!step["moved"].is_string()) return {false, "moved takes a name that remember kept"};
  const double by = step.value("by_more_than", 0.0);
  double diff = 0.0;
  std::string message;
  if (!Difference(r, step["moved"].get<std::string>(), &diff, &message)) return {false, message};
  return {diff > by, message};
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("held", StepHeld);
  Runner::AddStep("remember", StepRemember);
  Runner::AddStep("same", StepSame);
  Runner::AddStep("moved", StepMoved);
  return true;
}();

}  // namespace
}  // namespace md
