/*
 * Runs a scene of game objects frame by frame: Frame clamps the real delta, spends scaled time in
 * fixed steps, then walks component hooks, delayed calls and waiting coroutines in a set order.
 * Work that would pull objects from under a running loop is noted first and settled at the end of
 * the frame: Destroy flags and queues, LoadScene parks a name, and components that stop being live
 * leave null entries in the update list. Outside code reaches objects through slot handles with
 * generations and through a tag index. Runtimes share one static current pointer, which the
 * constructor, Frame and LoadSceneNow set.
 */
#include "platform/runtime.h"

#include "platform/guarded.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/ui/navigation.h"

#include <algorithm>
#include <exception>

namespace md {
namespace {

// Waits compare against a clock that adds frame deltas; an epsilon keeps a 0.5 s wait at 60 fps
// from slipping a frame on rounding.
constexpr double kTimeEpsilon = 1e-6;

using detail::Guarded;

}  // namespace

Runtime::Runtime() : journal_(std::make_unique<LogJournal>()) {
  // What was logged while this game was starting up is its own.
  journal_->TakeOver(Log::UnownedJournal());
  current_ = this;
}

// The order matters: scene hooks run while routines, handles and module states still exist, and
// on_end comes last because journal_ is still a valid member in the destructor body.
Runtime::~Runtime() {
  // The scene goes with its own services even when another runtime is the current one.
  Runtime* const previous = current_;
  current_ = this;
  // Tear the scene down with full hooks so components release what they hold.
  std::vector<std::unique_ptr<GameObject>> roots = std::move(roots_);
  // A moved-from vector has no promised content, so it is emptied explicitly before the destroy
  // hooks can look at the roots.
  roots_.clear();
  for (auto& root : roots) DestroyTreeNow(std::move(root));
  for (auto& rec : routine_pool_) {
    // Routines ended through StopRoutine have alive cleared and root emptied, so this destroys
    // just the coroutine frames that are left over.
    if (rec->alive && rec->root) rec->root.destroy();
  }
  // Objects that outlive the runtime (held by a test, a pending load) keep no handle into it.
  for (Slot& slot : slots_) {
    if (!slot.object) continue;
    slot.object->owner_ = nullptr;
    slot.object->handle_ = {};
    slot.object->tag_slot_ = GameObject::kUnindexed;
  }
  slots_.clear();
  tags_.clear();
  // Module states (tweens, physics) take their update hooks back when they go: let them go now,
  // while the hook list still exists.
  module_state_.clear();
  // The runtime that was current before gets its place back; if it was this one, nothing is
  // current any more.
  current_ = previous == this ? nullptr : previous;
  if (on_end) on_end(*journal_);
}

Runtime& Runtime::Current() {
  if (!current_) {
    Log::Error("no runtime is running");
    std::terminate();
  }
  return *current_;
}

Runtime* Runtime::CurrentOrNull() { return current_; }

// --- the frame ------------------------------------------------------------------------------------

void Runtime::Frame(double unscaled_dt) {
  // Hooks reach the runtime through Current(), so with several runtimes the one being stepped has
  // to take the place first.
  current_ = this;
  in_frame_ = true;
  if (unscaled_dt < 0) unscaled_dt = 0;
  time_.frame += 1;
  time_.realtime += unscaled_dt;
  // A 2 s stall adds 2 s to realtime, but with the default max_delta it gives an unscaled delta of
  // only 1/3 s, which also bounds the number of fixed steps that follow.
  time_.unscaled_delta = std::min(unscaled_dt, time_.max_delta);
  const double scaled = Held() ? 0.0 : time_.unscaled_delta * time_.time_scale;
  time_.unscaled_time += time_.unscaled_delta;

  // 1. Fixed steps on scaled time.
  fixed_accumulator_ += scaled;
  // At scale 1 and 60 fps about 0.0167 s arrive per frame: the first frame runs no step, the
  // second reaches 0.0333 and runs one, leaving 0.0133 for the third. The remainder carries over,
  // so no scaled time is lost.
  while (fixed_accumulator_ + kTimeEpsilon >= time_.fixed_step) {
    fixed_accumulator_ -= time_.fixed_step;
    time_.fixed_time += time_.fixed_step;
    // Code in OnFixedUpdate that reads the delta sees the step length; the frame's own delta is
    // put in place after the loop.
    time_.delta = time_.fixed_step;
    RunFixedStep();
  }
  // The epsilon can let a step run slightly early, for example at 0.0199995, which leaves
  // -0.0000005 in the accumulator.
  if (fixed_accumulator_ < 0) fixed_accumulator_ = 0;

  time_.delta = scaled;
  // Game time moves on after the fixed steps, so their hooks still read the previous frame's time.
  time_.time += scaled;

  // Runs before the updates, so OnStart comes before a component's first OnUpdate; components that
  // came alive during this frame's fixed steps are included.
  RunStarts();
  // The back key closes the topmost dialog before any screen hears it.
  if (Input::BackPressed() && ui::RouteBackToDialog(*this)) Input::ConsumeBack();
  RunUpdates();
  StepBackgroundLoads();
  RunInvokes();
  RunRoutineWaits();
  RunLateUpdates();
  if (on_draw) on_draw();
  RunEndOfFrameWaits();
  FlushDestroyed();
  ApplyPendingScene();
  // The frame's loops address live_ by index, so its null entries are closed up here, once they
  // have all finished.
  if (live_dirty_) CompactLive();
  in_frame_ = false;
}

void Runtime::RunFixedStep() {
  // The count is taken up front and the loop goes by index, because a hook may register components
  // and make the vector reallocate. Components that go away meanwhile become null entries.
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    if (c && c->started_) Guarded(*c, "OnFixedUpdate", [c] { c->OnFixedUpdate(); });
  }
  if (physics_) physics_->Step(time_.fixed_step);
  // Tested after the physics step, so contacts queued by that step are delivered in the same fixed
  // step.
  if (contacts_.empty()) return;
  std::vector<Contact> contacts;
  // Swapping leaves contacts_ empty for the handlers: a contact they queue waits for the next
  // fixed step.
  contacts.swap(contacts_);
  auto deliver = [](GameObject& self, GameObject& other, bool trigger) {
    if (self.IsDestroyed() || !self.ActiveInHierarchy()) return;
    // The size is read again on each turn and components are fetched by index, since a handler may
    // add components to its own object.
    for (size_t i = 0; i < self.components().size(); ++i) {
      Component* c = self.components()[i].get();
      // This asks for created_, not started_, so a component can receive a contact before its
      // OnStart has run.
      if (!c->created_ || c->IsDestroyed()) continue;
      if (trigger) {
        Guarded(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
      } else {
        Guarded(*c, "OnCollisionEnter", [&] { c->OnCollisionEnter(other); });
      }
    }
  };
  // Both objects hear the contact, each with the other as argument. The checks in deliver run
  // again for the second side, so it gets nothing if the first handler hid or destroyed it.
  for (const Contact& ct : contacts) {
    deliver(*ct.a, *ct.b, ct.trigger);
    deliver(*ct.b, *ct.a, ct.trigger);
  }
}

void Runtime::RunStarts() {
  // Loops until the queue stays empty: a component brought alive by another's OnStart gets its own
  // OnStart in the same frame.
  while (!start_queue_.empty()) {
    std::vector<Component*> queue;
    queue.swap(start_queue_);
    for (Component* c : queue) {
      // Cleared before the test, so a component that was hidden before its start is skipped now
      // and can be queued again when it returns.
      c->start_queued_ = false;
      if (c->live_ && !c->started_ && !c->IsDestroyed()) {
        // Set before the hook, so a component queued again during its own OnStart is not started
        // twice.
        c->started_ = true;
        Guarded(*c, "OnStart", [c] { c->OnStart(); });
      }
    }
  }
}

void Runtime::RunUpdates() {
  const size_t n = live_.size();  // components that come alive now start next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    if (c && c->started_) Guarded(*c, "OnUpdate", [c] { c->OnUpdate(); });
  }
  // Hooks run in the order they were added, after the component updates and without the Guarded
  // wrapper.
  for (size_t i = 0; i < update_hooks_.size(); ++i) update_hooks_[i].second();
}

uint64_t Runtime::AddUpdateHook(std::function<void()> hook) {
  update_hooks_.emplace_back(next_hook_id_, std::move(hook));
  return next_hook_id_++;
}

void Runtime::RemoveUpdateHook(uint64_t id) {
  // An unknown or already removed id matches nothing and changes nothing.
  std::erase_if(update_hooks_, [id](const auto& h) { return h.first == id; });
}

void Runtime::RunLateUpdates() {
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    // A component that came alive after this frame's RunStarts is in live_ but not started, so it
    // gets its first late update next frame.
    if (c && c->started_) Guarded(*c, "OnLateUpdate", [c] { c->OnLateUpdate(); });
  }
}

void Runtime::SetApplicationPaused(bool paused) {
  if (paused == application_paused_) return;
  application_paused_ = paused;
  // By index over what is live now: a component that a listener shows hears the next change.
  const size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    // The test is live_, not started_, so a component still waiting for its OnStart hears the
    // change too.
    if (c && c->live_) Guarded(*c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
  }
}

// Holders are compared by address and never dereferenced. Holding twice with the same pointer
// counts once, so one release ends it; with two holders, on_hold hears the first hold and the last
// release and nothing in between.
void Runtime::SetHeld(const void* holder, bool held) {
  const bool was = Held();
  const auto it = std::find(holders_.begin(), holders_.end(), holder);
  if (held && it == holders_.end()) holders_.push_back(holder);
  if (!held && it != holders_.end()) holders_.erase(it);
  if (Held() != was && on_hold) on_hold(Held());
}

// Each live component sits in two lists, the update order and the list of its class, and remembers
// its position in both so that UnregisterLive needs no search.
void Runtime::RegisterLive(Component& c) {
  c.update_slot_ = static_cast<int32_t>(live_.size());
  live_.push_back(&c);
  ++live_count_;
  TypeList& list = live_by_type_[c.type_];
  c.type_slot_ = static_cast<int32_t>(list.items.size());
  list.items.push_back(&c);
}

void Runtime::UnregisterLive(Component& c) {
  // A slot of -1 means not registered, which makes a second call harmless to live_count_.
  if (c.update_slot_ < 0) return;
  // Nulled rather than erased: the frame may be walking live_ by index, and erasing would shift
  // components past the loop. CompactLive closes the hole later.
  live_[static_cast<size_t>(c.update_slot_)] = nullptr;
  c.update_slot_ = -1;
  --live_count_;
  live_dirty_ = true;
  auto it = live_by_type_.find(c.type_);
  if (it == live_by_type_.end() || c.type_slot_ < 0) return;
  TypeList& list = it->second;
  list.items[static_cast<size_t>(c.type_slot_)] = nullptr;
  c.type_slot_ = -1;
  // Close the holes once they are half the list, keeping the order.
  if (++list.holes * 2 < list.items.size()) return;
  // With five items, two holes (4 < 5) are left alone and the third (6 >= 5) triggers this pass,
  // which packs the two survivors and renumbers their slots. The write position never overtakes
  // the read position, so packing in place is possible.
  size_t out = 0;
  for (Component* item : list.items) {
    if (!item) continue;
    item->type_slot_ = static_cast<int32_t>(out);
    list.items[out++] = item;
  }
  list.items.resize(out);
  list.holes = 0;
}

// Returns a copy, so the caller can hide or create components while walking it without disturbing
// the class list.
std::vector<Component*> Runtime::LiveComponents(std::type_index type) const {
  std::vector<Component*> out;
  auto it = live_by_type_.find(type);
  if (it == live_by_type_.end()) return out;
  for (Component* c : it->second.items) {
    if (c && !c->IsDestroyed()) out.push_back(c);
  }
  return out;
}

void Runtime::QueueStart(Component& c) {
  // The flag keeps a component from being queued twice; RunStarts and EndComponent clear it when
  // they take the component out.
  if (c.start_queued_) return;
  c.start_queued_ = true;
  start_queue_.push_back(&c);
}

void Runtime::CompactLive() {
  size_t out = 0;
  for (Component* c : live_) {
    if (!c) continue;
    // The stored slot must follow the move, or UnregisterLive would later null another component's
    // entry.
    c->update_slot_ = static_cast<int32_t>(out);
    live_[out++] = c;
  }
  live_.resize(out);
  live_dirty_ = false;
}

// --- delayed calls --------------------------------------------------------------------------------

uint64_t Runtime::ScheduleInvoke(Component& owner, std::function<void()> call, std::string op,
                                 double delay, double period) {
  auto inv = std::make_unique<Invocation>();
  inv->id = next_invoke_id_++;
  inv->owner = &owner;
  inv->call = std::move(call);
  inv->op = std::move(op);
  // Due times are absolute on scaled time, so a hold or a time scale of 0 delays them. At time 10
  // a delay of 0.5 is due at 10.5; a negative delay counts as 0.
  inv->due = time_.time + std::max(delay, 0.0);
  inv->period = period;
  const uint64_t id = inv->id;
  invokes_.push_back(std::move(inv));
  // The count covers entries not yet cancelled, so each place that sets cancelled must also lower
  // it; HasInvoke relies on 0 meaning none.
  ++owner.invoke_count_;
  return id;
}

void Runtime::CancelInvokes(Component& owner, std::string_view op) {
  for (auto& inv : invokes_) {
    if (inv->owner == &owner && !inv->cancelled && (op.empty() || inv->op == op)) {
      // The entry is flagged and left in place, because RunInvokes may be holding a pointer to it;
      // the erase at the end of RunInvokes frees it.
      inv->cancelled = true;
      --owner.invoke_count_;
    }
  }
}

bool Runtime::HasInvoke(const Component& owner, std::string_view op) const {
  if (owner.invoke_count_ == 0) return false;
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& inv) {
    return inv->owner == &owner && !inv->cancelled && (op.empty() || inv->op == op);
  });
}

void Runtime::RunInvokes() {
  if (invokes_.empty()) return;
  // The due calls are collected before any runs, so a call scheduled by one of them waits for a
  // later frame even with a delay of 0.
  std::vector<Invocation*> due;
  for (auto& inv : invokes_) {
    if (!inv->cancelled && time_.time + kTimeEpsilon >= inv->due) due.push_back(inv.get());
  }
  // Calls run by due time, and the stable sort keeps those with equal due times in the order they
  // were scheduled.
  std::stable_sort(due.begin(), due.end(),
                   [](const Invocation* a, const Invocation* b) { return a->due < b->due; });
  // Calls may schedule more (the vector may grow), so hold on to the entries by pointer: they
  // live in unique_ptrs and are only erased below.
  for (Invocation* inv : due) {
    // An earlier call of this same batch may have cancelled this one.
    if (inv->cancelled) continue;
    if (inv->period < 0) {
      // A one-time call is retired before it runs, so inside it HasInvoke no longer reports it and
      // it can schedule itself afresh.
      inv->cancelled = true;
      --inv->owner->invoke_count_;
    } else {
      // Stepping from the old due time keeps the rhythm: due 1.0 with period 0.5, run at 1.02, is
      // next due at 1.5 and not 1.52.
      inv->due += inv->period;
      // Missed periods are dropped, not made up. Due 1.0 with period 0.5, run at time 3.0, would
      // give 1.5, already past, so it becomes 3.5. A period of 0 ends up running once a frame.
      if (inv->due + kTimeEpsilon <= time_.time) inv->due = time_.time + inv->period;
    }
    Guarded(*inv->owner, "a delayed call", [inv] { inv->call(); });
  }
  std::erase_if(invokes_, [](const auto& inv) { return inv->cancelled; });
}

// --- routines -------------------------------------------------------------------------------------

uint64_t Runtime::StartRoutine(Component& owner, Routine routine) {
  // Releasing takes the coroutine frame over from the Routine object, so from here on this class
  // must destroy it, as the refusal below does at once.
  Routine::Handle h = routine.release();
  // Ids begin at 1, so 0 tells the caller that nothing was started.
  if (!h) return 0;
  if (!owner.object_->ActiveInHierarchy() || owner.IsDestroyed()) {
    Log::Warn("{} on \"{}\": a routine cannot start while its object is hidden",
              owner.TypeName(), owner.game_object().Path());
    h.destroy();
    return 0;
  }
  // Records are reused but not freed while the runtime lives. Waits of an ended routine may still
  // point at one, and must be able to read its generation.
  RoutineRecord* rec;
  if (!free_records_.empty()) {
    rec = free_records_.back();
    free_records_.pop_back();
  } else {
    routine_pool_.push_back(std::make_unique<RoutineRecord>());
    rec = routine_pool_.back().get();
  }
  rec->owner = &owner;
  rec->root = h;
  rec->id = next_routine_id_++;
  rec->alive = true;
  rec->running = false;
  rec->stop_requested = false;
  // AddWait finds the record through the promise, so this has to be set before the first resume.
  h.promise().record = rec;
  owner.routines_.push_back(rec);
  // Copied now, because StopRoutine below may hand the record back for reuse.
  const uint64_t id = rec->id;

  rec->running = true;
  // The routine runs right here up to its first suspension. One that finishes without suspending
  // is stopped below, and the returned id then names a routine that is already over.
  h.resume();
  rec->running = false;
  if (rec->stop_requested || h.done()) StopRoutine(rec);
  return id;
}

void Runtime::StopRoutine(RoutineRecord* rec) {
  if (!rec || !rec->alive) return;
  if (rec->running) {
    // Stopped from inside itself: finish the stop once it suspends.
    rec->stop_requested = true;
    return;
  }
  rec->alive = false;
  // Makes queued waits stale without searching for them: a wait stored with generation 0 no longer
  // matches once the record is at 1, even if the record already serves another routine.
  rec->generation += 1;
  Routine::Handle root = rec->root;
  rec->root = {};
  auto& list = rec->owner->routines_;
  std::erase(list, rec);
  rec->owner = nullptr;
  free_records_.push_back(rec);
  // Destroyed last, from a local copy: destructors of the routine's locals run here and find the
  // record already detached from its owner.
  if (root) root.destroy();  // destroys nested child routines too
}

// Files a suspended coroutine by kind: timed waits go to a heap per clock, frame waits to plain
// vectors, and conditions and operations to a list polled each frame. The current frame and the
// record's generation go along, to tell later whether the wait may resume.
void Runtime::AddWait(Routine::Handle h, WaitKind kind, double seconds,
                      std::function<bool()> condition, std::shared_ptr<AsyncOperation> op) {
  RoutineRecord* rec = h.promise().record;
  const uint32_t gen = rec ? rec->generation : 0u;
  if (kind == WaitKind::kScaled || kind == WaitKind::kReal) {
    const bool scaled = kind == WaitKind::kScaled;
    // The delay becomes an absolute time on its own clock: 0.5 s asked at scaled time 12.0 is due
    // at 12.5. The sequence number lets waits with equal due times resume in the order they were
    // made.
    TimedWait t{(scaled ? time_.time : time_.realtime) + seconds, wait_seq_++, h, rec, gen,
                time_.frame};
    (scaled ? scaled_waits_ : real_waits_).push(t);
    return;
  }
  if (kind == WaitKind::kFrame || kind == WaitKind::kEndOfFrame) {
    TimedWait t{0.0, 0, h, rec, gen, time_.frame};
    (kind == WaitKind::kFrame ? frame_waits_ : end_of_frame_waits_).push_back(t);
    return;
  }
  polled_waits_.push_back(Wait{h, rec, gen, 0.0, time_.frame, std::move(condition), std::move(op)});
}

size_t Runtime::PendingRoutineWaits() const {
  // Waits of stopped routines count as well until their turn comes and they are dropped.
  return scaled_waits_.size() + real_waits_.size() + frame_waits_.size() +
         end_of_frame_waits_.size() + polled_waits_.size();
}

void Runtime::ResumeWait(std::coroutine_handle<> handle, RoutineRecord* rec,
                         uint32_t generation) {
  // This must come before any use of the handle, since the coroutine frame behind a stale wait is
  // already destroyed.
  if (!rec || !rec->alive || rec->generation != generation) return;  // stopped meanwhile
  // While this is set, StopRoutine only records the request, so the coroutine frame is not
  // destroyed under its own running code.
  rec->running = true;
  handle.resume();
  rec->running = false;
  // The root decides, not the resumed handle, which may be a nested routine whose caller still has
  // work to do.
  if (rec->stop_requested || (rec->root && rec->root.done())) StopRoutine(rec);
}

void Runtime::RunRoutineWaits() {
  const uint64_t frame = time_.frame;
  if (!frame_waits_.empty()) {
    // Swap with a scratch vector that keeps its capacity: an idle frame allocates nothing.
    frame_scratch_.swap(frame_waits_);
    for (const TimedWait& w : frame_scratch_) {
      // A wait made earlier in this same frame goes back for the next one: made during an OnUpdate
      // of frame 10, it resumes in frame 11. Waits made by the routines resumed here land in
      // frame_waits_ too.
      if (w.frame < frame) ResumeWait(w.handle, w.record, w.generation);
      else frame_waits_.push_back(w);
    }
    frame_scratch_.clear();
  }
  auto drain = [&](TimedQueue& queue, double now) {
    std::vector<TimedWait> later;  // due, but registered this frame: a wait is at least a frame
    while (!queue.empty() && queue.top().due <= now + kTimeEpsilon) {
      const TimedWait t = queue.top();
      queue.pop();
      // Waits made this frame are set aside until the loop ends. Pushed back at once, a wait of 0
      // s would be on top again and the loop would never finish.
      if (t.frame >= frame) later.push_back(t);
      else ResumeWait(t.handle, t.record, t.generation);
    }
    for (const TimedWait& t : later) queue.push(t);
  };
  drain(scaled_waits_, time_.time);
  drain(real_waits_, time_.realtime);
  if (!polled_waits_.empty()) {
    std::vector<Wait> waits;
    waits.swap(polled_waits_);
    for (Wait& w : waits) {
      // Checked before polling, so the condition of a stopped routine is not called any more.
      const bool alive = w.record && w.record->alive && w.record->generation == w.generation;
      if (!alive) continue;
      bool ready = false;
      if (w.frame < frame) {
        try {
          // An operation takes precedence over a condition; a wait with neither is never ready.
          ready = w.op ? w.op->IsDone() : (w.condition && w.condition());
        } catch (...) {
          // A condition that throws counts as met: the routine goes on instead of being polled
          // again every frame.
          ready = true;
        }
      }
      if (ready) ResumeWait(w.handle, w.record, w.generation);
      else polled_waits_.push_back(std::move(w));
    }
  }
}

void Runtime::RunEndOfFrameWaits() {
  if (end_of_frame_waits_.empty()) return;
  std::vector<TimedWait> waits;
  // There is no frame check here, so a wait made earlier in this frame resumes in it. One made by
  // a routine resumed in this loop lands in the emptied vector and waits for the next frame.
  waits.swap(end_of_frame_waits_);
  for (const TimedWait& w : waits) ResumeWait(w.handle, w.record, w.generation);
}

// --- objects --------------------------------------------------------------------------------------

GameObject* Runtime::CreateObject(std::string name) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  return Adopt(std::move(obj));
}

// Hands over ownership of a root, or returns null when the object is not one. Its handle and tag
// entry are left as they are.
std::unique_ptr<GameObject> Runtime::TakeRoot(GameObject* root) {
  auto it = std::find_if(roots_.begin(), roots_.end(),
                         [root](const auto& p) { return p.get() == root; });
  if (it == roots_.end()) return nullptr;
  std::unique_ptr<GameObject> out = std::move(*it);
  roots_.erase(it);
  return out;
}

// Only the ownership list changes here; callers give handles and activate the tree themselves.
void Runtime::AddRoot(std::unique_ptr<GameObject> root) {
  root->parent_ = nullptr;
  roots_.push_back(std::move(root));
}

// --- handles and the tag index ---------------------------------------------------------------------

void Runtime::GiveHandle(GameObject& o) {
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{});
  }
  slots_[index].object = &o;
  // A reused slot carries the generation raised by ReleaseHandle: after handle {5, 1} is released,
  // the next object in slot 5 gets {5, 2}, and the old handle no longer resolves.
  o.handle_ = ObjectHandle{index, slots_[index].generation};
  o.owner_ = this;
}

void Runtime::ReleaseHandle(GameObject& o) {
  // Has to precede the reset of the owner and handle, while the object still counts as part of
  // this runtime's index.
  UnindexTag(o);
  if (o.handle_ && o.handle_.index < slots_.size()) {
    Slot& slot = slots_[o.handle_.index];
    // The slot is freed only if it still belongs to this object, so it cannot enter free_slots_
    // twice.
    if (slot.object == &o) {
      slot.object = nullptr;
      ++slot.generation;  // every handle to it is stale from now on
      free_slots_.push_back(o.handle_.index);
    }
  }
  o.handle_ = {};
  o.owner_ = nullptr;
}

GameObject* Runtime::Resolve(ObjectHandle h) const {
  if (!h || h.index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[h.index];
  // An object marked by Destroy stops resolving at once, although it exists until the end of the
  // frame.
  if (slot.generation != h.generation || !slot.object || slot.object->IsDestroyed()) return nullptr;
  return slot.object;
}

void Runtime::IndexTag(GameObject& o) {
  if (o.tag_slot_ != GameObject::kUnindexed) return;
  auto it = tags_.find(std::string_view(o.tag_));
  if (it == tags_.end()) it = tags_.emplace(o.tag_, std::vector<GameObject*>{}).first;
  o.tag_slot_ = static_cast<uint32_t>(it->second.size());
  it->second.push_back(&o);
}

void Runtime::UnindexTag(GameObject& o) {
  if (o.tag_slot_ == GameObject::kUnindexed) return;
  auto it = tags_.find(std::string_view(o.tag_));
  if (it != tags_.end() && o.tag_slot_ < it->second.size() && it->second[o.tag_slot_] == &o) {
    std::vector<GameObject*>& list = it->second;
    // The last entry fills the gap, so removal needs no shifting: taking A out of [A, B, C] leaves
    // [C, B] and C gets slot 0. If the object is itself the last entry this is a self-assignment,
    // and the slot is reset below.
    list[o.tag_slot_] = list.back();
    list[o.tag_slot_]->tag_slot_ = o.tag_slot_;
    list.pop_back();
  }
  o.tag_slot_ = GameObject::kUnindexed;
}

void Runtime::Retag(GameObject& o, std::string tag) {
  const bool indexed = o.tag_slot_ != GameObject::kUnindexed;
  // The old entry is looked up by tag_, so it must go before tag_ changes. An object not yet in
  // the world just takes the new tag and is indexed by MarkInWorld.
  UnindexTag(o);
  o.tag_ = std::move(tag);
  if (indexed) IndexTag(o);
}

bool Runtime::SceneOrderLess(const GameObject& a, const GameObject& b) const {
  // Each object's way down from its root as sibling positions; the root's place counts the
  // persistent roots first, as ForEachObject visits them.
  auto way = [this](const GameObject& o) {
    std::vector<size_t> out;
    const GameObject* at = &o;
    for (; at->parent_; at = at->parent_) out.push_back(at->SiblingIndex());
    // Stands for a root that is not in the list and sorts after all others. With three roots, a
    // persistent one at index 2 gets 2, an ordinary one at index 0 gets 3, and an unlisted one 6.
    size_t root = roots_.size() * 2;
    for (size_t i = 0; i < roots_.size(); ++i) {
      if (roots_[i].get() == at) root = i + (at->persistent_ ? 0 : roots_.size());
    }
    out.push_back(root);
    std::reverse(out.begin(), out.end());
    return out;
  };
  // Vectors compare element by element and a prefix is smaller, so a parent with way [3] comes
  // before its child [3, 0].
  return way(a) < way(b);
}

void Runtime::MarkInWorld(GameObject& tree) {
  std::vector<GameObject*> stack{&tree};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->in_world_ = true;
    // An object already owned by this runtime keeps its handle, so handles held elsewhere stay
    // valid; one from another runtime gives up its old slot first.
    if (o->owner_ != this) {
      if (o->owner_) o->owner_->ReleaseHandle(*o);
      GiveHandle(*o);
    }
    IndexTag(*o);
    for (auto& child : o->children_) stack.push_back(child.get());
  }
}

// Handles and tags are given first, then the tree is attached, and only then activated, so create
// hooks can already find and resolve it. The tree must not be null. Under a hidden parent it is
// attached but not activated.
GameObject* Runtime::Adopt(std::unique_ptr<GameObject> tree, GameObject* parent) {
  GameObject* raw = tree.get();
  MarkInWorld(*raw);
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(tree));
  } else {
    AddRoot(std::move(tree));
  }
  if (raw->ActiveInHierarchy()) raw->ActivateTree();
  return raw;
}

GameObject* Runtime::Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation,
                                 GameObject* parent) {
  std::unique_ptr<GameObject> tree = tmpl.Build();
  if (!tree) {
    Log::Error("template \"{}\" could not be built", tmpl.name());
    return nullptr;
  }
  GameObject* raw = tree.get();
  // Place before it comes alive, so its create hooks see the final transform.
  if (parent) {
    // The link is one-way for now: SetPosition and SetRotation can take the parent into account,
    // while the parent's child list does not know the tree. Adopt makes the full connection.
    raw->parent_ = parent;
    raw->SetPosition(position);
    raw->SetRotation(rotation);
    raw->parent_ = nullptr;
  } else {
    raw->transform_.local_position = position;
    raw->transform_.local_rotation = rotation;
  }
  return Adopt(std::move(tree), parent);
}

void Runtime::Destroy(GameObject* object) {
  // An object marked through an ancestor is not queued again, as it goes with that ancestor's
  // tree.
  if (!object || object->destroy_requested_) return;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->destroy_requested_ = true;
    for (auto& child : o->children_) stack.push_back(child.get());
  }
  // Marking first keeps the subtree's own activity flags; hooks run at the end of the frame.
  object->destroy_requested_ = true;
  // Only the top of the subtree is queued; DestroyTreeNow takes the rest with it.
  destroy_objects_.push_back(object);
}

void Runtime::Destroy(Component* component) {
  if (!component || component->destroy_requested_) return;
  component->destroy_requested_ = true;
  destroy_components_.push_back(component);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->parent_) {
    Log::Warn("\"{}\" is kept across scene loads, so it becomes a root", object->Path());
    // ReplaceScene looks at the flag on roots alone, so on a child it would not save the object.
    object->SetParent(nullptr);
  }
  object->persistent_ = true;
}

namespace {

// Lists children before their parent. DestroyTreeNow runs OnDestroy in this order and OnDisable in
// the reverse, parents first.
void CollectPostOrder(GameObject& o, std::vector<GameObject*>& out) {
  for (const auto& child : o.children()) CollectPostOrder(*child, out);
  out.push_back(&o);
}

}  // namespace

void Runtime::EndComponent(Component& component) {
  Component* c = &component;
  c->destroy_requested_ = true;
  c->StopAllRoutines();
  CancelInvokes(*c, {});
  // OnDestroy pairs with creation: a component that never came alive far enough to be created goes
  // without the hook.
  if (c->created_) Guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
  c->StopAllRoutines();  // in case OnDestroy started something
  CancelInvokes(*c, {});
  if (c->start_queued_) {
    // The queue holds raw pointers, and the component is about to be freed.
    std::erase(start_queue_, c);
    c->start_queued_ = false;
  }
  for (void** slot : c->instance_slots_) {
    // A slot that has since been pointed at another instance is left as it is.
    if (*slot == c) *slot = nullptr;
  }
  c->instance_slots_.clear();
}

// Works in passes over the whole tree: mark, disable, end the components, purge the queues, free.
// All objects therefore still exist while any OnDisable or OnDestroy of the tree runs.
void Runtime::DestroyTreeNow(std::unique_ptr<GameObject> tree) {
  if (!tree) return;
  // Mark first: a hook that destroys something of this tree must not queue it twice.
  std::vector<GameObject*> all;
  CollectPostOrder(*tree, all);
  for (GameObject* o : all) o->destroy_requested_ = true;
  // Disable hooks for what was live.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    for (size_t i = 0; i < (*it)->components_.size(); ++i) {
      Component* c = (*it)->components_[i].get();
      if (c->live_) {
        // Cleared before the hook, so the component already counts as not live while OnDisable
        // runs.
        c->live_ = false;
        UnregisterLive(*c);
        Guarded(*c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
  }
  for (GameObject* o : all) {
    for (size_t i = 0; i < o->components_.size(); ++i) EndComponent(*o->components_[i]);
  }
  // Parts of the tree may have been queued separately, before or during the hooks. Those raw
  // pointers must leave the queues before the memory goes.
  std::erase_if(destroy_objects_, [&](GameObject* o) {
    return std::find(all.begin(), all.end(), o) != all.end();
  });
  std::erase_if(destroy_components_, [&](Component* c) {
    return std::find(all.begin(), all.end(), c->object_) != all.end();
  });
  std::erase_if(contacts_, [&](const Contact& ct) {
    return std::find(all.begin(), all.end(), ct.a) != all.end() ||
           std::find(all.begin(), all.end(), ct.b) != all.end();
  });
  tree.reset();
}

void Runtime::FlushDestroyed() {
  // Hooks may request further destruction, so this loops until both queues are empty. Queued
  // components are handled before the next object.
  while (!destroy_components_.empty() || !destroy_objects_.empty()) {
    if (!destroy_components_.empty()) {
      Component* c = destroy_components_.front();
      // Taken off the queue before any hook runs, since a hook may push to the same vector.
      destroy_components_.erase(destroy_components_.begin());
      if (c->live_) {
        c->live_ = false;
        UnregisterLive(*c);
        Guarded(*c, "OnDisable", [c] { c->OnDisable(); });
      }
      EndComponent(*c);
      auto& comps = c->object_->components_;
      // This erase frees the component, so nothing may use c after it.
      std::erase_if(comps, [c](const auto& p) { return p.get() == c; });
      continue;
    }
    GameObject* o = destroy_objects_.front();
    destroy_objects_.erase(destroy_objects_.begin());
    std::unique_ptr<GameObject> owned;
    if (o->parent_) {
      auto& siblings = o->parent_->children_;
      auto it = std::find_if(siblings.begin(), siblings.end(),
                             [o](const auto& p) { return p.get() == o; });
      if (it != siblings.end()) {
        owned = std::move(*it);
        siblings.erase(it);
      }
    } else {
      owned = TakeRoot(o);
    }
    if (!owned) continue;  // not in a scene (a template being built): dropped by its builder
    DestroyTreeNow(std::move(owned));
  }
}

// --- scenes ---------------------------------------------------------------------------------------

std::string Runtime::SceneNameAt(int build_index) const {
  if (!source_) return {};
  const auto names = source_->SceneNames();
  // An empty name covers both a missing source and a position out of range; LoadScene treats it as
  // an error.
  if (build_index < 0 || static_cast<size_t>(build_index) >= names.size()) return {};
  return names[static_cast<size_t>(build_index)];
}

void Runtime::LoadScene(std::string_view name) {
  // Only the request is stored; a second call before the end of the frame replaces the first.
  pending_scene_ = std::string(name);
  has_pending_scene_ = true;
}

void Runtime::LoadScene(int build_index) {
  const std::string name = SceneNameAt(build_index);
  if (name.empty()) {
    Log::Error("no scene at build position {}", build_index);
    return;
  }
  LoadScene(name);
}

bool Runtime::LoadSceneNow(std::string_view name) {
  current_ = this;
  if (!source_) {
    Log::Error("no scene source: cannot load \"{}\"", name);
    return false;
  }
  std::unique_ptr<SceneBuild> build = source_->Begin(name);
  if (!build) {
    Log::Error("scene \"{}\" is not in the build", name);
    return false;
  }
  while (!build->Step()) {
  }
  // The running scene has not been touched up to this point, so a failed load leaves it as it was.
  if (build->Failed()) {
    Log::Error("scene \"{}\" failed to load: {}", name, build->Error());
    return false;
  }
  ReplaceScene(std::string(name), build->TakeRoots());
  return true;
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->scene_ = std::string(name);
  // The build is started inside the condition. On failure the caller still gets an operation, with
  // Failed() set, which is not queued for stepping.
  if (!source_ || !(op->build_ = source_->Begin(name))) {
    Log::Error("scene \"{}\" is not in the build", name);
    op->failed_ = true;
    return op;
  }
  background_loads_.push_back(op);
  return op;
}

void Runtime::StepBackgroundLoads() {
  // The index advances only when the entry stays, because an erase moves the next load into its
  // place.
  for (size_t i = 0; i < background_loads_.size();) {
    auto op = background_loads_[i];
    // A finished build that is held back stays in the list and is stepped again each frame, so its
    // Step has to go on returning true.
    bool built = op->build_->Step();
    if (built && op->build_->Failed()) {
      Log::Error("scene \"{}\" failed to load: {}", op->scene_, op->build_->Error());
      op->failed_ = true;
      background_loads_.erase(background_loads_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // The build fills the first 0.9: half built reads 0.45. The last tenth comes when
    // ApplyPendingScene has put the scene in place.
    op->progress_ = built ? 0.9f : std::min(0.9f, 0.9f * op->build_->Progress());
    // One load activates per frame; another that is ready stays listed and gets its turn in a
    // later frame.
    if (built && op->allow_scene_activation && !activating_load_) {
      activating_load_ = op;
      background_loads_.erase(background_loads_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

void Runtime::ApplyPendingScene() {
  // The background load goes first, so if a direct LoadScene came in the same frame, the scene it
  // names ends up running.
  if (activating_load_) {
    auto op = std::move(activating_load_);
    activating_load_.reset();
    ReplaceScene(op->scene_, op->build_->TakeRoots());
    op->build_.reset();
    op->progress_ = 1.0f;
    // Set at the end of the frame, after the routine waits have run, so a routine waiting on the
    // operation resumes in the next frame at the earliest.
    op->done_ = true;
  }
  if (has_pending_scene_) {
    // Cleared before loading, so a LoadScene called by the new scene's hooks is kept for the end
    // of the next frame.
    has_pending_scene_ = false;
    std::string name = std::move(pending_scene_);
    LoadSceneNow(name);
  }
}

void Runtime::ReplaceScene(std::string name, std::vector<std::unique_ptr<GameObject>> roots) {
  // The old scene goes first (its instance references cleared), then the new one comes alive.
  std::vector<std::unique_ptr<GameObject>> old;
  std::vector<std::unique_ptr<GameObject>> kept;
  for (auto& r : roots_) {
    if (r->persistent_) kept.push_back(std::move(r));
    else old.push_back(std::move(r));
  }
  // The root list already holds only the persistent roots while the old scene's hooks run, and the
  // scene name is still the old one.
  roots_ = std::move(kept);
  for (auto& r : old) DestroyTreeNow(std::move(r));
  scene_name_ = std::move(name);
  std::vector<GameObject*> fresh;
  for (auto& r : roots) {
    GameObject* raw = r.get();
    // All roots are marked and listed before any is activated, so a create hook in the first can
    // find objects of the last.
    MarkInWorld(*raw);
    AddRoot(std::move(r));
    fresh.push_back(raw);
  }
  for (GameObject* r : fresh) {
    // Hooks of an earlier root may have destroyed or hidden this one; the pointer is still good
    // because Destroy only marks.
    if (!r->destroy_requested_ && r->active_self_) r->ActivateTree();
  }
  Log::Info("scene \"{}\" is running", scene_name_);
}

// --- queries --------------------------------------------------------------------------------------

void Runtime::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  std::vector<GameObject*> stack;
  auto walk = [&](GameObject& root) {
    stack.push_back(&root);
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      // Skipping here leaves out the whole subtree, as its children are not pushed.
      if (o->IsDestroyed()) continue;
      visit(*o);
      // Pushed in reverse, so the first child is on top of the stack and is visited first.
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) {
        stack.push_back(it->get());
      }
    }
  };
  for (const auto& r : roots_) {
    if (r->IsPersistent()) walk(*r);
  }
  for (const auto& r : roots_) {
    if (!r->IsPersistent()) walk(*r);
  }
}

GameObject* Runtime::Find(std::string_view path_or_name, std::string* error) const {
  if (path_or_name.empty()) {
    if (error) *error = "empty object path";
    return nullptr;
  }
  const size_t slash = path_or_name.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view root_name = path_or_name.substr(0, slash);
    const std::string_view rest = path_or_name.substr(slash + 1);
    // Several roots may share the name, so each is tried until one holds the rest:
    // "Canvas/Panel/Accept" looks for "Panel/Accept" under every root called "Canvas".
    for (const auto& r : roots_) {
      if (r->name() != root_name || r->IsDestroyed()) continue;
      if (GameObject* found = r->FindChild(rest)) return found;
    }
    if (error) *error = "no object at path \"" + std::string(path_or_name) + "\"";
    return nullptr;
  }
  GameObject* found = nullptr;
  int count = 0;
  // The walk does not stop at the first match, because a second one makes the name ambiguous and
  // the result null.
  ForEachObject([&](GameObject& o) {
    if (o.name() == path_or_name) {
      if (!found) found = &o;
      ++count;
    }
  });
  if (count > 1) {
    if (error) {
      *error = "name \"" + std::string(path_or_name) + "\" is not unique (" +
               std::to_string(count) + " objects); use a path";
    }
    return nullptr;
  }
  if (!found && error) *error = "no object named \"" + std::string(path_or_name) + "\"";
  return found;
}

GameObject* Runtime::FindWithTag(std::string_view tag) const {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return nullptr;
  GameObject* found = nullptr;
  for (GameObject* o : it->second) {
    if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
    // The index has no order, so this keeps the earliest object in scene order, in one pass
    // without sorting.
    if (!found || SceneOrderLess(*o, *found)) found = o;
  }
  return found;
}

std::vector<GameObject*> Runtime::FindObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto it = tags_.find(tag);
  if (it == tags_.end()) return out;
  for (GameObject* o : it->second) {
    if (!o->IsDestroyed() && o->ActiveInHierarchy()) out.push_back(o);
  }
  if (out.size() > 1) {
    std::sort(out.begin(), out.end(),
              [this](const GameObject* a, const GameObject* b) { return SceneOrderLess(*a, *b); });
  }
  return out;
}

void Runtime::QueueContact(GameObject& a, GameObject& b, bool is_trigger) {
  // Stored as raw pointers; DestroyTreeNow drops the contacts of objects it frees.
  contacts_.push_back(Contact{&a, &b, is_trigger});
}

}  // namespace md
