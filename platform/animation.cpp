/*
 * Loads animator controllers from JSON, checks them, writes them back, and plays them on a game
 * object and its children. On each update a pending trigger may open a transition; otherwise the
 * clock advances, the events it passed fire, and the tracks are sampled into the objects'
 * transforms. Every state change goes through Enter, which restarts the clock and resolves track
 * paths to objects. The current state and its bound tracks are pointers into the controller's own
 * lists, so those lists must not be resized or replaced while a state plays.
 */
#include "platform/animation.h"

#include "platform/log.h"
#include "platform/runtime.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace md {
namespace {

// Appends to `out` and leaves it sorted by time, which the binary search in Sample relies on. On a
// bad key it reports the failure and returns false, with the keys before it already appended.
bool ReadKeys(std::vector<AnimKey>& out, const Json& j, FieldContext& ctx, const char* what) {
  if (!j.is_array()) {
    ctx.Fail(std::string(what) + " keys must be a list of [time, x, y, z]");
    return false;
  }
  for (const Json& k : j) {
    if (!k.is_array() || k.size() != 4 ||
        !std::all_of(k.begin(), k.end(), [](const Json& v) { return v.is_number(); })) {
      ctx.Fail(std::string(what) + " key " + k.dump() + " is not [time, x, y, z]");
      return false;
    }
    out.push_back(AnimKey{k[0].get<float>(), Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>())});
  }
  // A stable sort keeps keys of equal time in file order, which allows a sudden jump: with keys at
  // 0, 1, 1 and 2, values run towards the first key at 1, and from time 1 on start from the
  // second.
  std::stable_sort(out.begin(), out.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
  return true;
}

Json WriteKeys(const std::vector<AnimKey>& keys) {
  Json a = Json::array();
  for (const AnimKey& k : keys) a.push_back({k.time, k.value.x, k.value.y, k.value.z});
  return a;
}

// The key pair around t and the blend between them.
template <typename F>
void Sample(const std::vector<AnimKey>& keys, float t, F&& blend) {
  // Without keys the blend is never called, so a channel the track doesn't animate keeps the value
  // the object already has.
  if (keys.empty()) return;
  if (t <= keys.front().time || keys.size() == 1) return blend(keys.front().value, keys.front().value, 0.0f);
  if (t >= keys.back().time) return blend(keys.back().value, keys.back().value, 0.0f);
  // Finds the first key later than t. The two returns above ensure that it is neither the first
  // key nor past the end, so `hi - 1` exists. With keys at 0, 1 and 3 and t = 1.5, the pair is 1
  // and 3 and the blend is 0.25.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const AnimKey& k) { return v < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  blend(lo->value, hi->value, span > 0 ? (t - lo->time) / span : 1.0f);
}

}  // namespace

// With duplicate names the first state wins. The pointer lasts only as long as the states list
// keeps its storage.
const AnimState* AnimatorController::Find(std::string_view name) const {
  for (const AnimState& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Works in two passes: everything is read first, then names are checked, since a state may name
// one that comes later in the list. An error stops the read at once and can leave `out` partly
// filled.
void FieldCodec<AnimatorController>::Read(AnimatorController& out, const Json& j, FieldContext& ctx) {
  if (!j.is_object() || !j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
    ctx.Fail("an animator controller needs a non-empty \"states\" list");
    return;
  }
  // Starts from an empty controller because keys and transitions are appended; reading into a used
  // one would mix old and new.
  out = AnimatorController{};
  if (j.contains("entry")) {
    if (!j["entry"].is_string()) return ctx.Fail("\"entry\" must name a state");
    out.entry = j["entry"].get<std::string>();
  }
  const Json& states = j["states"];
  // Sized before reading: event bindings resolve later into these addresses.
  out.states.resize(states.size());
  for (size_t i = 0; i < states.size(); ++i) {
    const Json& s = states[i];
    AnimState& st = out.states[i];
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      return ctx.Fail("state " + std::to_string(i) + " needs a \"name\"");
    }
    st.name = s["name"].get<std::string>();
    if (s.contains("length")) {
      // Zero must be refused: playback divides by the length, takes remainders by it, and steps
      // through loops by subtracting it, which would never end.
      if (!s["length"].is_number() || s["length"].get<float>() <= 0) {
        return ctx.Fail("state \"" + st.name + "\": length must be a positive number of seconds");
      }
      st.length = s["length"].get<float>();
    }
    if (s.contains("loop")) st.loop = s["loop"].is_boolean() && s["loop"].get<bool>();
    if (s.contains("next")) {
      if (!s["next"].is_string()) return ctx.Fail("state \"" + st.name + "\": next must name a state");
      st.next = s["next"].get<std::string>();
    }
    if (s.contains("tracks")) {
      if (!s["tracks"].is_array()) return ctx.Fail("state \"" + st.name + "\": tracks must be a list");
      st.tracks.resize(s["tracks"].size());
      for (size_t t = 0; t < s["tracks"].size(); ++t) {
        const Json& tj = s["tracks"][t];
        AnimTrack& tr = st.tracks[t];
        if (!tj.is_object()) return ctx.Fail("state \"" + st.name + "\": a track must be an object");
        tr.path = tj.value("path", std::string());
        if (tj.contains("position") && !ReadKeys(tr.position, tj["position"], ctx, "position")) return;
        if (tj.contains("rotation") && !ReadKeys(tr.rotation, tj["rotation"], ctx, "rotation")) return;
        if (tj.contains("scale") && !ReadKeys(tr.scale, tj["scale"], ctx, "scale")) return;
        if (tj.contains("active")) {
          for (const Json& k : tj["active"]) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_boolean()) {
              return ctx.Fail("active key " + k.dump() + " is not [time, true|false]");
            }
            tr.active.emplace_back(k[0].get<float>(), k[1].get<bool>());
          }
          std::stable_sort(tr.active.begin(), tr.active.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
        }
      }
    }
    if (s.contains("events")) {
      if (!s["events"].is_array()) return ctx.Fail("state \"" + st.name + "\": events must be a list");
      st.events.resize(s["events"].size());
      for (size_t e = 0; e < s["events"].size(); ++e) {
        const Json& ej = s["events"][e];
        if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number()) {
          return ctx.Fail("state \"" + st.name + "\": an event needs a \"time\"");
        }
        st.events[e].time = ej["time"].get<float>();
        // The binding is read from the event object itself, so its fields stand beside "time".
        FieldCodec<OpBinding>::Read(st.events[e].call, ej, ctx);
      }
    }
  }
  if (j.contains("transitions")) {
    for (const Json& t : j["transitions"]) {
      if (!t.is_object() || !t.contains("to") || !t.contains("trigger") || !t["to"].is_string() ||
          !t["trigger"].is_string()) {
        return ctx.Fail("a transition needs \"to\" and \"trigger\"");
      }
      out.transitions.push_back(
          AnimTransition{t.value("from", std::string("Any")), t["to"].get<std::string>(),
                         t["trigger"].get<std::string>()});
    }
  }
  // An empty name is allowed for these two: an empty entry means the first state, an empty next
  // means staying in the state. Transition targets get no such exception and must be found.
  auto known = [&](const std::string& n) { return n.empty() || out.Find(n); };
  if (!known(out.entry)) return ctx.Fail("entry state \"" + out.entry + "\" does not exist");
  for (const AnimState& s : out.states) {
    if (!known(s.next)) return ctx.Fail("state \"" + s.name + "\": next \"" + s.next + "\" does not exist");
  }
  for (const AnimTransition& t : out.transitions) {
    if (!out.Find(t.to) || (t.from != "Any" && !out.Find(t.from))) {
      return ctx.Fail("transition " + t.from + " -> " + t.to + " names a state that does not exist");
    }
  }
}

// Fields are written even when empty; Read accepts an empty entry, next or key list.
Json FieldCodec<AnimatorController>::Write(const AnimatorController& c) {
  Json states = Json::array();
  for (const AnimState& s : c.states) {
    Json tracks = Json::array();
    for (const AnimTrack& t : s.tracks) {
      Json a = Json::array();
      for (const auto& [time, on] : t.active) a.push_back({time, on});
      tracks.push_back({{"path", t.path},
                        {"position", WriteKeys(t.position)},
                        {"rotation", WriteKeys(t.rotation)},
                        {"scale", WriteKeys(t.scale)},
                        {"active", a}});
    }
    Json events = Json::array();
    for (const AnimEvent& e : s.events) events.push_back({{"time", e.time}, {"call", e.call.Describe()}});
    states.push_back({{"name", s.name}, {"length", s.length}, {"loop", s.loop}, {"next", s.next},
                      {"tracks", tracks}, {"events", events}});
  }
  Json transitions = Json::array();
  for (const AnimTransition& t : c.transitions) {
    transitions.push_back({{"from", t.from}, {"to", t.to}, {"trigger", t.trigger}});
  }
  return {{"entry", c.entry}, {"states", states}, {"transitions", transitions}};
}

// --- the component --------------------------------------------------------------------------------

void Animator::Describe(ClassBuilder<Animator>& c) {
  c.Field("controller", &Animator::controller);
  c.Field("speed", &Animator::speed);
  c.Op("SetTrigger", &Animator::SetTrigger);
  c.Op("Play", &Animator::Play);
}

void Animator::OnCreate() {
  // Leaves the current state null, which the other methods take as nothing playing.
  if (controller.states.empty()) return;
  const AnimState* entry = controller.entry.empty() ? &controller.states.front()
                                                    : controller.Find(controller.entry);
  Enter(entry ? entry : &controller.states.front());
  // Poses the objects at once, so they don't stand in their unanimated pose until the first
  // update.
  Apply();
}

const std::string& Animator::CurrentState() const {
  static const std::string kNone;
  return state_ ? state_->name : kNone;
}

// The clock is not wrapped or clamped, so this can pass 1: a looping state of length 2 at time 5
// gives 2.5.
float Animator::NormalizedTime() const { return state_ ? time_ / state_->length : 0.0f; }

// A trigger stays pending until a transition uses it or it is reset, so it may open a transition
// from a state entered much later. Setting it twice counts once.
void Animator::SetTrigger(const std::string& name) {
  if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) { std::erase(triggers_, name); }

// Needs no transition, and naming the current state restarts it. An unknown name leaves the
// current state playing.
void Animator::Play(const std::string& name) {
  const AnimState* s = controller.Find(name);
  if (!s) {
    Log::Warn("Animator on \"{}\": no state \"{}\"", game_object().Path(), name);
    return;
  }
  Enter(s);
  Apply();
}

// Objects are looked up once, here; a child added later is not animated until the state is entered
// again. A path that finds nothing costs only its own track.
void Animator::Enter(const AnimState* state) {
  state_ = state;
  time_ = 0.0f;
  bound_.clear();
  if (!state_) return;
  for (const AnimTrack& t : state_->tracks) {
    GameObject* o = t.path.empty() || t.path == "." ? &game_object() : game_object().FindChild(t.path);
    if (!o) {
      Log::Warn("Animator on \"{}\": state \"{}\" animates \"{}\", which does not exist",
                game_object().Path(), state_->name, t.path);
      continue;
    }
    bound_.push_back(Bound{o, &t});
  }
  // Comes last because an event may call Play and so re-enter this method, which must find the
  // clock and bindings already set. The window starts below 0 since the first update's window,
  // which begins after 0, would miss events at exactly 0.
  FireEvents(-1.0f, 0.0f);  // events at time 0
}

void Animator::OnUpdate() {
  if (!state_) return;
  // Triggers first: a transition from this state (or from any) that a pending trigger opens.
  for (const AnimTransition& t : controller.transitions) {
    // Transitions are tried in list order and the first match wins, so at most one is taken per
    // update.
    if (t.from != "Any" && t.from != state_->name) continue;
    auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
    if (it == triggers_.end()) continue;
    // Only the trigger used is consumed; others stay pending for later updates.
    triggers_.erase(it);
    Enter(controller.Find(t.to));
    Apply();
    // The frame of a transition doesn't advance the clock: the new state is shown at its start.
    return;
  }
  const float before = time_;
  time_ += static_cast<float>(Time::Delta()) * speed;
  if (state_->loop) {
    // Events of each pass through the clip.
    float from = std::fmod(before, state_->length);
    float to = from + (time_ - before);
    while (to > state_->length) {
      FireEvents(from, state_->length);
      to -= state_->length;
      from = -1e-6f;
    }
    FireEvents(from, to);
  } else {
    FireEvents(before, time_);
    // If an event fired above entered another state, the clock is back at 0, short of any length,
    // so that state isn't skipped. Time beyond the end is dropped: leaving a state of length 1 at
    // 1.03 starts the next at 0.
    if (time_ >= state_->length && !state_->next.empty()) {
      Enter(controller.Find(state_->next));
    }
  }
  Apply();
}

void Animator::FireEvents(float from, float to) {
  if (!state_) return;
  const AnimState* s = state_;
  for (const AnimEvent& e : s->events) {
    // The window excludes its start and includes its end, so neighbouring frames neither repeat
    // nor lose an event: one at 0.5 fires in the window 0 to 0.5 and not in 0.5 to 1. Events
    // falling in one window fire in list order, not by time.
    if (e.time > from && e.time <= to) {
      e.call.Invoke();
      if (state_ != s) return;  // the event changed the state
    }
  }
}

void Animator::Apply() {
  if (!state_) return;
  // At time 5 with length 2, a looping state is sampled at 1, while one that doesn't loop holds
  // its last pose at 2.
  const float t = state_->loop ? std::fmod(time_, state_->length) : std::min(time_, state_->length);
  for (const Bound& b : bound_) {
    // Bindings last as long as the state, so an object destroyed meanwhile is still listed and has
    // to be skipped.
    if (b.object->IsDestroyed()) continue;
    Transform& tr = b.object->transform();
    Sample(b.track->position, t, [&](Vec3 a, Vec3 c, float f) { tr.local_position = a + (c - a) * f; });
    // Interpolates between orientations, not angles, and takes the shorter way: keys of 0 and 270
    // degrees about one axis turn 90 degrees backwards. A longer turn needs keys in between.
    Sample(b.track->rotation, t, [&](Vec3 a, Vec3 c, float f) {
      tr.local_rotation = glm::slerp(EulerDegrees(a), EulerDegrees(c), f);
    });
    Sample(b.track->scale, t, [&](Vec3 a, Vec3 c, float f) { tr.local_scale = a + (c - a) * f; });
    if (!b.track->active.empty()) {
      // Activity switches without blending: the last key at or before t counts, and before the
      // first key its value already holds. With true at 1 and false at 2, the object is on at 0.5
      // and off from 2.
      bool on = b.track->active.front().second;
      for (const auto& [time, value] : b.track->active) {
        if (time <= t) on = value;
      }
      // The animator's own object is never switched by its tracks, and comparing first avoids a
      // SetActive call on frames where nothing changes.
      if (b.object != &game_object() && b.object->active_self() != on) b.object->SetActive(on);
    }
  }
}

MD_COMPONENT(Animator);

}  // namespace md
