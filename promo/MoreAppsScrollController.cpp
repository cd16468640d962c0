/*
 * Builds the visible app list by instantiating the entry template under the container and filling
 * in its ItemView, and empties it again. The count is kept apart from the container's children.
 */
#include "promo/MoreAppsScrollController.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "promo/ItemView.h"

namespace md {

void MoreAppsScrollController::Describe(ClassBuilder<MoreAppsScrollController>& c) {
  c.Field("_itemPrefab", &MoreAppsScrollController::_itemPrefab);
  c.Field("_fitter", &MoreAppsScrollController::_fitter);
  c.Field("_itemCount", &MoreAppsScrollController::_itemCount);
  c.Op("ClearList", &MoreAppsScrollController::ClearList);
}

void MoreAppsScrollController::AddItem(const ItemContainer& itemData) {
  if (!_itemPrefab || !_fitter) {
    Log::Error("MoreAppsPage: the list has no entry template or container");
    return;
  }
  GameObject* entry = Runtime::Current().Instantiate(*_itemPrefab, Vec3(0.0f), Quat(1, 0, 0, 0), _fitter);
  entry->transform().local_scale = Vec3(1.0f);
  if (auto* view = entry->GetComponent<ItemView>()) {
    if (view->btn && itemData.btnAction) view->btn->AddListener(itemData.btnAction);
    if (view->appName) view->appName->text = itemData.appName;
    if (view->icon) view->icon->sprite = itemData.sprite;
    // The icon refers to its sprite by name, so the entry itself must hold the downloaded picture;
    // itemData may be gone soon after.
    view->sprite_owned = itemData.sprite_owned;
  }
  ++_itemCount;
}

void MoreAppsScrollController::ClearList() {
  // Counting restarts at once, so entries added right after are counted from zero even if
  // destroyed children are still listed in the container.
  _itemCount = 0;
  if (!_fitter) return;
  for (const auto& child : _fitter->children()) {
    if (!child->IsDestroyed()) Destroy(child.get());
  }
}

MD_COMPONENT(MoreAppsScrollController);

}  // namespace md
