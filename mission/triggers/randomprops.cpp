#include "mission/triggers/randomprops.h"

#include "core/keys.h"
#include "mission/object_helpers.h"
#include "platform/log.h"

namespace md {

void randomprops::Describe(ClassBuilder<randomprops>& c) {
  c.Field("props", &randomprops::props);
  c.Field("attachToPlayer", &randomprops::attachToPlayer);
}

void randomprops::OnStart() {
  // An empty list would never end the reset loop below: nothing to show, and the game goes on.
  if (props.empty()) {
    Log::Warn("randomprops on \"{}\" has no prop sets", game_object().Path());
    return;
  }
  int p = keys::kProps.Get();
  while (p >= static_cast<int>(props.size()) || p < 0) {
    keys::kProps.Set(0);
    p = keys::kProps.Get();
  }
  GameObject* set = props[static_cast<size_t>(p)];
  keys::kProps.Set(p + 1);
  if (!set) return;
  if (attachToPlayer) {
    if (GameObject* player = Runtime::Current().FindWithTag("Player")) {
      // Keep the set's pose relative to this object, now relative to the vehicle.
      const Quat inv = glm::inverse(game_object().Rotation());
      const Vec3 local = inv * (set->Position() - game_object().Position());
      const Quat local_rot = inv * set->Rotation();
      set->SetParent(player);
      set->SetPosition(player->Position() + player->Rotation() * local);
      set->SetRotation(player->Rotation() * local_rot);
    }
  }
  set->SetActive(true);
}

MD_COMPONENT(randomprops);

}  // namespace md
