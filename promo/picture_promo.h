#pragma once
// The display pass of the components that show one promoted app as a picture with a play button
// (SelfCrossPromotionHandler, NativeAdsHandler, FullscreenCrossPromotionHandler): the pictures of
// the list are brought into the cache one download at a time, then one app is chosen at random
// among those that are not this game, its picture shown and the play button set to open its
// store page. A later pass replaces the button's action rather than adding a second one.

#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "promo/promo_handler.h"

namespace md::promo {

template <typename Derived, typename Utils>
class PicturePromoHandler : public PromoHandler<Derived, CrossPromoDescriptor, Utils> {
  using Base = PromoHandler<Derived, CrossPromoDescriptor, Utils>;

 public:
  ui::Image* PromoImage = nullptr;
  ui::Button* PlayBtn = nullptr;
  ui::Button* OkBtn = nullptr;
  GameObject* PromoWindow = nullptr;
  int randomNumberofApps = 0;
  std::string id;

  // The sprite the picture shows (kept alive while shown).
  const std::shared_ptr<Sprite>& shown_sprite() const { return sprite_; }

  Routine updateUI(bool forceReplace) override {
    if (!this->_currentDesc) {
      Log::Error("{}desciptor is NULL", this->Prefix());
      co_return;
    }
    const CrossPromoDescriptor desc = *this->_currentDesc;
    for (int i = 0; i < desc.AppsCount; ++i) {
      if (!forceReplace && this->FileExists(Utils::GetImagePath(i))) continue;
      bool ok = false;
      Routine fetch = this->Fetch(desc.Items[static_cast<size_t>(i)].IconUrl, Utils::GetImagePath(i),
                                  {kMaxPictureBytes, kRequestTimeout}, &ok);
      co_await fetch;
      if (!ok) Log::Error("{}Failded to load image", this->Prefix());
    }
    if (desc.Items.empty()) co_return;
    std::vector<int> qualifying;
    const std::string own = Device::Get().AppId();
    for (int i = 0; i < desc.AppsCount; ++i) {
      if (desc.Items[static_cast<size_t>(i)].Id != own) qualifying.push_back(i);
    }
    if (qualifying.empty()) {
      // Only this game is listed: no picture for the rest of the scene.
      hidden_ = true;
      if (PromoImage) PromoImage->game_object().SetActive(false);
    } else {
      std::uniform_int_distribution<size_t> pick(0, qualifying.size() - 1);
      const int r = qualifying[pick(this->rng_)];
      randomNumberofApps = r;
      id = desc.Items[static_cast<size_t>(r)].Id;
      auto sprite = Utils::GetSprite(r);
      if (!sprite) co_return;
      sprite_ = std::move(sprite);
      if (PromoImage && !hidden_) PromoImage->sprite = sprite_->name();
      if (!hidden_) OnPictureShown();
      if (PlayBtn) {
        if (listener_) PlayBtn->RemoveListener(listener_);
        listener_ = PlayBtn->AddListener(this->getBtnAction(id));
      }
    }
    if (!forceReplace && !Derived::_updatesChecked) this->checkForUpdates();
  }

 protected:
  template <typename T>
  static void DescribePicture(ClassBuilder<T>& c, bool with_ok_button) {
    Base::DescribeHandler(c);
    c.template Field<ui::Image*>("PromoImage", &T::PromoImage);
    c.template Field<ui::Button*>("PlayBtn", &T::PlayBtn);
    if (with_ok_button) c.template Field<ui::Button*>("OkBtn", &T::OkBtn);
    c.template Field<GameObject*>("PromoWindow", &T::PromoWindow);
    c.template Field<int>("randomNumberofApps", &T::randomNumberofApps);
    c.template Field<std::string>("id", &T::id);
  }

  // The self and native promotions open their panel (PromoWindow) once there is a picture to
  // show, so a screen never shows an empty one; the full-screen window waits for OpenPromotion.
  virtual void OnPictureShown() {}

  std::shared_ptr<Sprite> sprite_;
  uint64_t listener_ = 0;
  bool hidden_ = false;
};

}  // namespace md::promo
