/*
 * Downloads the listed videos and closing pictures, plays a small video of one randomly drawn app
 * and runs a full-screen promotion on request. updateUI fills the cache file by file and then
 * starts the small video; PlayFullScreenPromoVideo relies on that cache and gives up when the
 * drawn app's video is absent. During play OnUpdate polls the player and, at the end, goes through
 * VideoCompleted to StopFullScreenVideoPromo, which puts up the closing picture.
 * isFullScreenPlaying drives the polling and drops there, while the hold on the game lasts until
 * CloseFullScreenAd or OnDisable.
 */
#include "promo/VideoCrossPromotionHandler.h"

#include "platform/render/sprites.h"
#include "platform/runtime.h"
#include "platform/ui/selectable.h"

namespace md {

void VideoCrossPromotionHandler::Describe(ClassBuilder<VideoCrossPromotionHandler>& c) {
  DescribeHandler(c);
  c.Field("CrossPromoVideoPlayer", &VideoCrossPromotionHandler::CrossPromoVideoPlayer);
  c.Field("FullScreenPromoPlayer", &VideoCrossPromotionHandler::FullScreenPromoPlayer);
  c.Field("FullScreenVideoPromoImage", &VideoCrossPromotionHandler::FullScreenVideoPromoImage);
  c.Field("TimeToShowSkip", &VideoCrossPromotionHandler::TimeToShowSkip);
  c.Field("PromoVideoImage", &VideoCrossPromotionHandler::PromoVideoImage);
  c.Field("FullScreenPromoSkipButton", &VideoCrossPromotionHandler::FullScreenPromoSkipButton);
  c.Field("FullScreenAdCloseButton", &VideoCrossPromotionHandler::FullScreenAdCloseButton);
  c.Field("PromoWindow", &VideoCrossPromotionHandler::PromoWindow);
  c.Field("randomNumberofApps", &VideoCrossPromotionHandler::randomNumberofApps);
  c.Field("id", &VideoCrossPromotionHandler::id);
  c.Field("isSkipEnable", &VideoCrossPromotionHandler::isSkipEnable);
  c.Field("isFullScreenPlaying", &VideoCrossPromotionHandler::isFullScreenPlaying);
  c.Op("PlayFullScreenPromoVideo", &VideoCrossPromotionHandler::PlayFullScreenPromoVideo);
  c.Op("StopFullScreenVideoPromo", &VideoCrossPromotionHandler::StopFullScreenVideoPromo);
  c.Op("VideoCompleted", &VideoCrossPromotionHandler::VideoCompleted);
  c.Op("CloseFullScreenAd", &VideoCrossPromotionHandler::CloseFullScreenAd);
}

VideoCrossPromotionHandler::~VideoCrossPromotionHandler() {
  // The closing picture is registered under a global name, which would otherwise outlive this
  // component.
  if (!closing_name_.empty()) Sprites::Unregister(closing_name_);
}

void VideoCrossPromotionHandler::OnStart() {
  // The address must be resolved before it is tested. When it is empty, the topmost ancestor is
  // switched off, not just this object, and the base start-up is not run.
  ResolveConfigFileUrl();
  if (configFileUrl.empty()) {
    GameObject* top = &game_object();
    while (top->parent()) top = top->parent();
    top->SetActive(false);
    Log::Info("VideoCrossPromotion Disabled.");
    return;
  }
  PromoHandler::OnStart();
}

void VideoCrossPromotionHandler::DeleteItemFiles(int index) {
  // With an error code, remove reports a failure instead of throwing, and a file that does not
  // exist is no error. An app without a closing picture therefore needs no special case.
  std::error_code ec;
  std::filesystem::remove(VideoCrossPromoUtils::GetVideoPath(index), ec);
  std::filesystem::remove(VideoCrossPromoUtils::GetImagePath(index), ec);
}

int VideoCrossPromotionHandler::Choose(
    const std::function<bool(const VideoCrossPromoDescriptor::AppItem&)>& qualifies) {
  if (!_currentDesc) return -1;
  // Collecting the positions first gives the qualifying apps equal chances. With flags Yes, No,
  // Yes and a test for Yes, the candidates are 0 and 2, and a pick of 1 returns 2.
  std::vector<int> candidates;
  for (int i = 0; i < _currentDesc->AppsCount; ++i) {
    if (qualifies(_currentDesc->Items[static_cast<size_t>(i)])) candidates.push_back(i);
  }
  if (candidates.empty()) return -1;
  std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
  return candidates[pick(rng_)];
}

void VideoCrossPromotionHandler::SetAction(ui::RawImage* image, uint64_t& listener,
                                           std::function<void()> action) {
  if (!image) return;
  auto* button = image->game_object().GetComponent<ui::Button>();
  if (!button) return;
  // A handle of 0 means no action has been set yet. Removing by handle leaves other listeners on
  // the button alone; without it one tap would run the actions of earlier passes too.
  if (listener) button->RemoveListener(listener);
  listener = button->AddListener(std::move(action));
}

Routine VideoCrossPromotionHandler::updateUI(bool forceReplace) {
  if (!_currentDesc) {
    Log::Error("{}desciptor is NULL", Prefix());
    co_return;
  }
  // The downloads below suspend this routine, so it keeps its own copy of the descriptor for the
  // whole pass.
  const VideoCrossPromoDescriptor desc = *_currentDesc;
  for (int i = 0; i < desc.AppsCount; ++i) {
    if (!forceReplace && FileExists(VideoCrossPromoUtils::GetVideoPath(i))) continue;
    bool ok = false;
    Routine fetch = Fetch(desc.Items[static_cast<size_t>(i)].VideoURL, VideoCrossPromoUtils::GetVideoPath(i),
                          {promo::kMaxVideoBytes, promo::kVideoRequestTimeout}, &ok, true);
    co_await fetch;
    // A failed download is logged and the pass goes on, so a later step has to test for the file
    // before using it.
    if (!ok) Log::Error("{}Failded to load videos", Prefix());
  }
  for (int i = 0; i < desc.AppsCount; ++i) {
    // Closing pictures are fetched just for apps marked "Yes"; the small video has no use for one.
    if (desc.Items[static_cast<size_t>(i)].IsFullScreen != "Yes") continue;
    if (!forceReplace && FileExists(VideoCrossPromoUtils::GetImagePath(i))) continue;
    bool ok = false;
    Routine fetch = Fetch(desc.Items[static_cast<size_t>(i)].ImageURL, VideoCrossPromoUtils::GetImagePath(i),
                          {promo::kMaxPictureBytes, promo::kRequestTimeout}, &ok);
    co_await fetch;
    if (!ok) Log::Error("{}Failded to load image", Prefix());
  }
  // The small video shows an app that is not kept for the full-screen one; with none such,
  // nothing is shown.
  const int r = Choose([](const auto& app) { return app.IsFullScreen != "Yes"; });
  if (r >= 0) {
    randomNumberofApps = r;
    id = desc.Items[static_cast<size_t>(r)].Id;
    if (PromoVideoImage && CrossPromoVideoPlayer && FileExists(VideoCrossPromoUtils::GetVideoPath(r))) {
      PromoVideoImage->game_object().SetActive(true);
      PromoVideoImage->texture = CrossPromoVideoPlayer->texture_name();
      // The player is stopped before its file changes, since a later pass may find it still
      // playing the previous video.
      CrossPromoVideoPlayer->Stop();
      CrossPromoVideoPlayer->url = VideoCrossPromoUtils::GetVideoPath(r).string();
      CrossPromoVideoPlayer->Play();
      SetAction(PromoVideoImage, small_listener_, getBtnAction(id));
    }
  }
  if (!forceReplace && !_updatesChecked) checkForUpdates();
}

void VideoCrossPromotionHandler::PlayFullScreenPromoVideo() {
  // A request during play is ignored. While the closing picture is up the flag is already false,
  // so a new request can start over from there, which is why both buttons are hidden below.
  if (isFullScreenPlaying || !FullScreenPromoPlayer || !FullScreenVideoPromoImage) return;
  const int r = Choose([](const auto& app) { return app.IsFullScreen != "No"; });
  if (r < 0 || !FileExists(VideoCrossPromoUtils::GetVideoPath(r))) return;
  // Choose returns -1 without a descriptor, so _currentDesc is set here.
  const std::string app_id = _currentDesc->Items[static_cast<size_t>(r)].Id;
  SetAction(FullScreenVideoPromoImage, full_listener_, getBtnAction(app_id));
  FullScreenVideoPromoImage->game_object().SetActive(true);
  if (FullScreenPromoSkipButton) FullScreenPromoSkipButton->SetActive(false);
  if (FullScreenAdCloseButton) FullScreenAdCloseButton->SetActive(false);
  FullScreenPromoPlayer->Stop();
  FullScreenPromoPlayer->url = VideoCrossPromoUtils::GetVideoPath(r).string();
  FullScreenVideoPromoImage->texture = FullScreenPromoPlayer->texture_name();
  // The closing picture is loaded now and kept in the member until StopFullScreenVideoPromo
  // registers it for display.
  FullScreenTexture = VideoCrossPromoUtils::GetTexture(r);
  FullScreenPromoPlayer->Play();
  isSkipEnable = false;
  isFullScreenPlaying = true;
  // Until its close button, the full-screen promotion covers the game as an ad does.
  Runtime::Current().SetHeld(this, true);
}

void VideoCrossPromotionHandler::OnUpdate() {
  if (!isFullScreenPlaying || !FullScreenPromoPlayer) return;
  // With the default of 5 seconds, a player time of 4.9 shows nothing and 5.1 shows the button.
  // isSkipEnable then keeps later frames from switching it on again.
  if (FullScreenPromoPlayer->time() > TimeToShowSkip && !isSkipEnable) {
    if (FullScreenPromoSkipButton) FullScreenPromoSkipButton->SetActive(true);
    isSkipEnable = true;
  }
  // The player's frame number passes the last picture once the video has played to its end.
  if (FullScreenPromoPlayer->frame() >= static_cast<int64_t>(FullScreenPromoPlayer->frame_count()) ||
      (!FullScreenPromoPlayer->IsPlaying() && !FullScreenPromoPlayer->IsPrepared())) {
    // A player that is neither playing nor prepared ends here as well, so the close button appears
    // instead of the game staying held behind a dead video.
    VideoCompleted();
  }
}

void VideoCrossPromotionHandler::VideoCompleted() {
  isSkipEnable = false;
  // Clearing the flag stops OnUpdate from completing the same video again on the next frame.
  isFullScreenPlaying = false;
  if (FullScreenPromoSkipButton) FullScreenPromoSkipButton->SetActive(false);
  if (FullScreenAdCloseButton) FullScreenAdCloseButton->SetActive(true);
  StopFullScreenVideoPromo();
}

// Ends play from either side: directly as an operation, or through VideoCompleted. It repeats the
// flag and button changes made there because the direct path does not pass through them.
void VideoCrossPromotionHandler::StopFullScreenVideoPromo() {
  if (FullScreenPromoPlayer) FullScreenPromoPlayer->Stop();
  isFullScreenPlaying = false;
  if (FullScreenPromoSkipButton) FullScreenPromoSkipButton->SetActive(false);
  if (FullScreenAdCloseButton) FullScreenAdCloseButton->SetActive(true);
  if (FullScreenVideoPromoImage) {
    // The name depends on the object's id alone, for example "promo-closing:42" for id 42, so it
    // is the same at each showing. The earlier registration is dropped before the name is used for
    // a new texture.
    if (!closing_name_.empty()) Sprites::Unregister(closing_name_);
    closing_name_.clear();
    if (FullScreenTexture) {
      closing_name_ = "promo-closing:" + std::to_string(game_object().id());
      Sprites::Register(closing_name_, FullScreenTexture);
    }
    FullScreenVideoPromoImage->texture = closing_name_;
  }
}

void VideoCrossPromotionHandler::CloseFullScreenAd() {
  if (FullScreenVideoPromoImage) FullScreenVideoPromoImage->game_object().SetActive(false);
  if (FullScreenAdCloseButton) FullScreenAdCloseButton->SetActive(false);
  // The hold ends here and not with the video, because the closing picture still covers the game
  // until this point.
  Runtime::Current().SetHeld(this, false);
}

void VideoCrossPromotionHandler::OnDisable() {
  // Once disabled, the component can no longer count on its close button being pressed, so it
  // gives up the hold itself. The runtime may already be gone during shutdown, hence the null
  // test.
  if (Runtime* rt = Runtime::CurrentOrNull()) rt->SetHeld(this, false);
}

MD_COMPONENT(VideoCrossPromotionHandler);

}  // namespace md
