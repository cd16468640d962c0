#pragma once
// Promotion videos: a small looping video of one app (its surface opens the app's store page)
// and, when the ad scheduler asks (PlayFullScreenPromoVideo), a full-screen video with a skip
// button after TimeToShowSkip seconds, then the app's closing picture with a close button.
//
// Full-screen states: idle -> playing -> playing with the skip button -> closing picture with
// the close button (skip pressed or the video ended) -> idle (close pressed).
// From playing to idle the full-screen promotion holds the game (Runtime::SetHeld), as a
// full-screen ad does; its player plays over the hold (VideoPlayer::playsOverHold).

#include "platform/ui/graphic.h"
#include "platform/video/video_player.h"
#include "promo/promo_handler.h"

namespace md {

class VideoCrossPromoUtils : public promo::PromoUtils<VideoCrossPromoUtils> {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "VideoCrossPromotion.json";
  static constexpr const char* kImagePrefix = "ImageCrossPromo_";
  static constexpr const char* kLogPrefix = "SelfCrossPromo: ";
  static std::filesystem::path GetVideoPath(int index) {
    return Storage::PersistentDataPath() / ("VideoCrossPromo_" + std::to_string(index) + ".mp4");
  }
  static std::shared_ptr<Texture> GetTexture(int index) { return LoadPNG(GetImagePath(index)); }
};

class VideoCrossPromotionHandler
    : public promo::PromoHandler<VideoCrossPromotionHandler, VideoCrossPromoDescriptor, VideoCrossPromoUtils> {
 public:
  static void Describe(ClassBuilder<VideoCrossPromotionHandler>& c);
  static inline bool _updatesChecked = false;
  static constexpr const char* kConfigKey = "video";

  VideoPlayer* CrossPromoVideoPlayer = nullptr;
  VideoPlayer* FullScreenPromoPlayer = nullptr;
  ui::RawImage* FullScreenVideoPromoImage = nullptr;
  float TimeToShowSkip = 5.0f;
  ui::RawImage* PromoVideoImage = nullptr;
  GameObject* FullScreenPromoSkipButton = nullptr;
  GameObject* FullScreenAdCloseButton = nullptr;
  GameObject* PromoWindow = nullptr;
  int randomNumberofApps = 0;
  std::string id;
  bool isSkipEnable = false;
  bool isFullScreenPlaying = false;
  std::shared_ptr<Texture> FullScreenTexture;

  ~VideoCrossPromotionHandler() override;

  Routine updateMoreAppsPage(std::string responseJson) { return UpdateStep(std::move(responseJson)); }
  Routine updateUI(bool forceReplace) override;
  void PlayFullScreenPromoVideo();
  void StopFullScreenVideoPromo();
  void VideoCompleted();
  void CloseFullScreenAd();

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;

 protected:
  void DeleteItemFiles(int index) override;

 private:
  // Replaces the tap action of the button on `image`'s object.
  void SetAction(ui::RawImage* image, uint64_t& listener, std::function<void()> action);
  // Draws one item for which `qualifies` holds; -1 when none does.
  int Choose(const std::function<bool(const VideoCrossPromoDescriptor::AppItem&)>& qualifies);

  uint64_t small_listener_ = 0;
  uint64_t full_listener_ = 0;
  std::string closing_name_;
};

}  // namespace md
