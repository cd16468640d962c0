/*
 * Fills the app list in two stages, both ending in MoreAppsScrollController entries. Before
 * start-up the entries of the ItemLoader on the same object are copied in; later updateUI walks
 * the downloaded descriptor, caches its pictures and swaps the entries over. Both stages leave out
 * this game itself and show the opening button once the list has an entry.
 */
#include "promo/MoreAppsHandler.h"

#include "promo/ItemLoader.h"

namespace md {

void MoreAppsHandler::Describe(ClassBuilder<MoreAppsHandler>& c) {
  DescribeHandler(c);
  c.Field("_moreAppsBtn", &MoreAppsHandler::_moreAppsBtn);
  c.Op("loadStaticItems", &MoreAppsHandler::loadStaticItems);
  c.Op("RemoveItemLoader", &MoreAppsHandler::RemoveItemLoader);
}

void MoreAppsHandler::BeforeStartUp() {
  if (_moreAppsBtn) _moreAppsBtn->SetActive(false);
  loadStaticItems();
}

void MoreAppsHandler::loadStaticItems() {
  auto* loader = game_object().GetComponent<ItemLoader>();
  auto* list = game_object().GetComponent<MoreAppsScrollController>();
  if (!loader || !list) return;
  const std::string own = Device::Get().AppId();
  for (const ItemElement& app : loader->AndroidApps) {
    if (app.AppId == own) continue;
    ItemContainer item;
    item.sprite = app.AppIcon;
    item.appName = app.AppName;
    item.btnAction = getBtnAction(app.AppId);
    list->AddItem(item);
  }
  if (list->ItemCount() > 0 && _moreAppsBtn) _moreAppsBtn->SetActive(true);
  // The entries hold their own copies by now, so the loader can go. Without a loader or a list the
  // early return above skips this too.
  Invoke("RemoveItemLoader", 0.1);
}

void MoreAppsHandler::RemoveItemLoader() {
  if (auto* loader = game_object().GetComponent<ItemLoader>()) Destroy(loader);
}

Routine MoreAppsHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    Log::Error("{}desciptor is NULL", Prefix());
    co_return;
  }
  auto* list = game_object().GetComponent<MoreAppsScrollController>();
  if (!list) {
    Log::Error("{}the object has no MoreAppsScrollController", Prefix());
    co_return;
  }
  // The loop suspends at downloads, so it works on a copy that a change of _currentDesc meanwhile
  // cannot alter.
  const MoreAppsDescriptor desc = *_currentDesc;
  const std::string own = Device::Get().AppId();
  bool cleared = false;
  for (int i = 0; i < desc.AppsCount; ++i) {
    const AppItem& app = desc.Items[static_cast<size_t>(i)];
    if (forceReplace || !FileExists(Utils::GetImagePath(i))) {
      bool ok = false;
      Routine fetch = Fetch(app.IconUrl, Utils::GetImagePath(i), {promo::kMaxPictureBytes, promo::kRequestTimeout}, &ok);
      co_await fetch;
      if (!ok) {
        Log::Error("{}Failded to load image", Prefix());
        continue;
      }
    }
    // The old entries go when the first picture is on disk, not before: if no picture can be had,
    // the built-in list stays on screen.
    if (!cleared) {
      list->ClearList();
      cleared = true;
    }
    // This game is skipped after its download, so picture numbers keep matching descriptor
    // positions.
    if (app.Id == own) continue;
    // Fifty pictures would cost one frame 40 ms to decode: they come in over the next frames.
    auto sprite = Utils::GetSpriteInBackground(i);
    if (!sprite) continue;  // a file that is no picture is logged and left out
    ItemContainer item;
    item.appName = app.AppTitle;
    item.btnAction = getBtnAction(app.Id);
    item.sprite = sprite->name();
    item.sprite_owned = std::move(sprite);
    list->AddItem(item);
  }
  if (list->ItemCount() > 0 && _moreAppsBtn) _moreAppsBtn->SetActive(true);
  // A forced pass asks for no further check, so replacing the files cannot set off another round.
  if (!forceReplace && !_updatesChecked) checkForUpdates();
}

MD_COMPONENT(MoreAppsHandler);

}  // namespace md
