/*
 * Drops one randomly chosen stone when the player enters, then deactivates its own object so that
 * the drop happens once. The trigger is used up even when there was nothing to drop.
 */
#include "mission/triggers/stonefalltrigger.h"

#include "mission/object_helpers.h"
#include "platform/log.h"

namespace md {

void stonefalltrigger::Describe(ClassBuilder<stonefalltrigger>& c) {
  c.Field("stonePrefab", &stonefalltrigger::stonePrefab);
  c.Field("stoneInstPos", &stonefalltrigger::stoneInstPos);
}

// The upper bound is exclusive: for n = 4 the call is RandomIndex(0, 3), which yields 0, 1 or 2.
int stonefalltrigger::PickIndex(int n) { return RandomIndex(0, n - 1); }

void stonefalltrigger::OnTriggerEnter(GameObject& other) {
  if (!other.CompareTag("Player")) return;
  // PickIndex must not be used on an empty list, as no index would be valid.
  if (stonePrefab.empty()) {
    Log::Warn("stonefalltrigger on \"{}\" has no stones to drop", game_object().Path());
  } else {
    const Template* stone = stonePrefab[static_cast<size_t>(PickIndex(static_cast<int>(stonePrefab.size())))];
    const Vec3 at = stoneInstPos ? stoneInstPos->Position() : game_object().Position();
    if (stone) Runtime::Current().Instantiate(*stone, at, Quat(1, 0, 0, 0));
  }
  game_object().SetActive(false);
}

MD_COMPONENT(stonefalltrigger);

}  // namespace md
