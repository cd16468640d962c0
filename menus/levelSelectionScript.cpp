/*
 * Turns the saved unlock counter into a row of open and locked level cards and starts the level
 * picked there. OnStart sets locks, buttons and highlight and pre-selects the newest open level; a
 * tap goes through LevelButtonClicked, and Leave hands over to the loading screen. The choice
 * lives in stored keys, not in a member, so it must be written before the scene changes. MoveRow
 * jumps the row by a page, while SettleRow, run on each update, eases it onto a card boundary.
 */
#include "menus/levelSelectionScript.h"

#include "core/LoadingManager.h"
#include "core/keys.h"
#include "effects/BubbleFast.h"
#include "menus/store_links.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"
#include "platform/ui/tree.h"
#include "services/AdsLoader.h"

#include <algorithm>
#include <cmath>

namespace md {
namespace {

void SetActive(GameObject* o, bool active) {
  if (o) o->SetActive(active);
}

// An index outside the list gives nullptr instead of a bad read, so a per-level list may be
// shorter than the level row. SetActive and SetPulse accept that null and do nothing.
template <typename T>
T* At(const std::vector<T*>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}

void SetPulse(GameObject* level, bool on) {
  if (!level) return;
  if (auto* pulse = level->GetComponent<BubbleFast>()) pulse->SetEnabled(on);
}

// The scroll view that `content` scrolls, if any.
ui::ScrollRect* ScrollViewOf(GameObject& content) {
  // Climbs the ancestors and accepts a scroll view only if its content is this very object. A
  // scroll view further out that merely contains the row is passed over.
  for (GameObject* p = content.parent(); p; p = p->parent()) {
    auto* sr = p->GetComponent<ui::ScrollRect>();
    if (sr && sr->content && &sr->content->game_object() == &content) return sr;
  }
  return nullptr;
}

// Screen pixels per unit of the coordinates `o` lays its children out in: the canvas scale
// times the transform scales on the way down.
float PixelsPerUnit(const GameObject& o) {
  float k = 1.0f;
  for (const GameObject* p = &o; p; p = p->parent()) {
    // At the root the canvas scale factor takes the place of the transform's own scale. With a
    // factor of 1.5 and one scale of 0.5 below it, the result is 0.75 pixels per unit. Only x
    // scales are read, so the figure suits horizontal distances.
    if (!p->parent()) {
      if (auto* canvas = p->GetComponent<ui::Canvas>()) k *= canvas->ScaleFactor();
      break;
    }
    k *= p->transform().local_scale.x;
  }
  return k;
}

}  // namespace

void levelSelectionScript::Describe(ClassBuilder<levelSelectionScript>& c) {
  c.Field("levels", &levelSelectionScript::levels);
  c.Field("levelText", &levelSelectionScript::levelText);
  c.Field("locks", &levelSelectionScript::locks);
  c.Field("hover_Levels", &levelSelectionScript::hover_Levels);
  c.Field("Loading", &levelSelectionScript::Loading);
  c.Field("StoreText", &levelSelectionScript::StoreText);
  c.Field("cashText", &levelSelectionScript::cashText);
  c.Field("scrolGroup", &levelSelectionScript::scrolGroup);
  c.Field("completedText", &levelSelectionScript::completedText);
  c.Field("yourTimeObject", &levelSelectionScript::yourTimeObject);
  c.Field("yourTimeText", &levelSelectionScript::yourTimeText);
  c.Field("totalCoins", &levelSelectionScript::totalCoins);
  c.Field("totalCoinsIndex", &levelSelectionScript::totalCoinsIndex);
  c.Field("earnedCoins", &levelSelectionScript::earnedCoins);
  c.Field("earnedXp", &levelSelectionScript::earnedXp);
  c.Field("privacyPanel", &levelSelectionScript::privacyPanel);
  c.Field("scroller", &levelSelectionScript::scroller);
  c.Field("rateUsBG", &levelSelectionScript::rateUsBG);

  c.Op("LockedLevelClicked", &levelSelectionScript::LockedLevelClicked);
  c.Op("LevelButtonClicked", &levelSelectionScript::LevelButtonClicked);
  c.Op("LeftFun", &levelSelectionScript::LeftFun);
  c.Op("RightFun", &levelSelectionScript::RightFun);
  c.Op("playButtonClicked", &levelSelectionScript::playButtonClicked);
  c.Op("BackButtonClicked", &levelSelectionScript::BackButtonClicked);
  c.Op("WatchVideo", &levelSelectionScript::WatchVideo);
  c.Op("RateUs", &levelSelectionScript::RateUs);
  c.Op("MoreGames", &levelSelectionScript::MoreGames);
  c.Op("PrivacyActiveBtn", &levelSelectionScript::PrivacyActiveBtn);
  c.Op("PrivacySave", &levelSelectionScript::PrivacySave);
  c.Op("PrivacyLink", &levelSelectionScript::PrivacyLink);
  c.Op("LoadingFalseback", &levelSelectionScript::LoadingFalseback);
  c.Op("RateNow", &levelSelectionScript::RateNow);
}

void levelSelectionScript::OnCreate() { Device::Get().SetSleepTimeout(SleepTimeout::kNever); }

// With 20 levels a stored 25 becomes 20 and a stored 0 becomes 1. The inner max keeps the upper
// bound at 1 for an empty level list, since std::clamp needs low <= high. The result can then be 1
// with no level present, so callers still check their index.
int levelSelectionScript::UnlockedLevels() const {
  // A stored 0 or a count past the last level (a damaged store) would index outside the
  // per-level lists; the screen keeps to the levels it has.
  return std::clamp(keys::kUnLockLevelOnLevelSelection.Get(), 1, std::max(1, LevelCount()));
}

// Hides the whole list before showing one entry, so an index outside the list leaves everything
// hidden.
void levelSelectionScript::ShowOnly(const std::vector<GameObject*>& list, int index) const {
  for (GameObject* o : list) SetActive(o, false);
  SetActive(At(list, index), true);
}

void levelSelectionScript::OnStart() {
  Time::SetScale(1.0);
  const int u = UnlockedLevels();
  if (keys::kUnLockLevel.Get() == 0) keys::kUnLockLevel.Set(1);  // first run
  // Entering the screen always pre-selects the newest unlocked level.
  keys::kCurrentLevel.Set(keys::kCurrentLevel.Get() != 0 ? UnlockedLevels() : 1);

  for (GameObject* lock : locks) SetActive(lock, true);
  // Level numbers start at 1 and list indices at 0: with u = 3 the locks 0, 1 and 2 go off, and
  // those from index 3 stay on.
  for (int i = 0; i < u; ++i) SetActive(At(locks, i), false);
  // A locked card is not a dead one: its lock answers a tap with what opens the level.
  for (int i = u; i < static_cast<int>(locks.size()); ++i) {
    ui::Button* button = locks[i] ? locks[i]->GetComponent<ui::Button>() : nullptr;
    // The listener captures its own level number by value, as the loop variable is gone by the
    // time of a tap.
    if (button) button->AddListener([this, level = i + 1] { LockedLevelClicked(level); });
  }

  for (int i = 0; i < LevelCount(); ++i) {
    if (!levels[i]) continue;
    if (auto* button = levels[i]->GetComponent<ui::Button>()) button->interactable = i < u;
  }

  ShowOnly(hover_Levels, u - 1);
  if (ui::Text* status = At(completedText, u - 1)) status->text = "NEW";
  SetPulse(At(levels, u - 1), true);
  ShowOnly(levelText, u - 1);
  if (cashText) cashText->text = std::to_string(keys::kTotalEarning.Get());
  if (totalCoins && u - 1 < static_cast<int>(totalCoinsIndex.size())) {
    totalCoins->text = std::to_string(totalCoinsIndex[u - 1]);
  }

  // Bring the newest level into view; the first page stays as laid out.
  if (scroller) {
    // Coarse presets in steps of four levels: levels 5 to 8 use 0.25, 9 to 12 use 0.5, 13 to 16
    // use 0.75, and later ones 0.95.
    if (u >= 17) scroller->SetValue(0.95f);
    else if (u >= 13) scroller->SetValue(0.75f);
    else if (u >= 9) scroller->SetValue(0.5f);
    else if (u >= 5) scroller->SetValue(0.25f);
  }
  // Must follow the scrollbar preset, because it corrects the position found at that point. Rate 0
  // makes the correction in one step, with no visible slide on entry.
  SettleRow(true, 0.0f);
}

void levelSelectionScript::OnUpdate() {
  // The balance is read again on each update, so coins granted while the screen is open appear
  // without any notification.
  const std::string balance = std::to_string(keys::kTotalEarning.Get());
  if (cashText) cashText->text = balance;
  if (StoreText) StoreText->text = balance;
  SettleRow(false, kSettleRate);
}

void levelSelectionScript::LevelButtonClicked(int level) {
  // Locked buttons take no taps; a call for a locked or unknown level (a script, a layout
  // binding with a wrong number) is refused so no locked mission can be started.
  if (level < 1 || level > LevelCount() || level > UnlockedLevels()) {
    Log::Warn("level selection: level {} is not open (1 to {})", level, UnlockedLevels());
    return;
  }
  // The check above guarantees that i is inside `levels`, which is why levels[i] is used directly
  // below. The other lists may be shorter and go through At or a size check.
  const int i = level - 1;
  ShowOnly(hover_Levels, i);
  for (GameObject* o : levels) SetPulse(o, false);
  SetPulse(levels[i], true);
  if (totalCoins && i < static_cast<int>(totalCoinsIndex.size())) {
    totalCoins->text = std::to_string(totalCoinsIndex[i]);
  }

  // Compares with the raw counter, not the clamped UnlockedLevels(). With 20 levels and a counter
  // of 21, level 20 counts as passed; the clamped value of 20 would never allow that for the last
  // level.
  const bool passed = level < keys::kUnLockLevelOnLevelSelection.Get();
  SetActive(yourTimeObject, passed);
  if (earnedCoins) SetActive(&earnedCoins->game_object(), passed);
  if (earnedXp) SetActive(&earnedXp->game_object(), passed);
  if (passed) {
    if (yourTimeText) {
      yourTimeText->text = "YOURTIME   " + std::to_string(keys::kYourLevelTime.Get(i)) + " SEC";
    }
    if (earnedCoins) earnedCoins->text = std::to_string(keys::kLevelEarnedCoins.Get(i));
    if (earnedXp) earnedXp->text = std::to_string(keys::kEarnedXP.Get(i));
  }

  keys::kCurrentLevel.Set(level);
  // Must come after the store above. It reads the key that playButtonClicked also starts from, so
  // the caption follows the stored choice.
  ShowOnly(levelText, keys::kCurrentLevelOnLevelPick.Get() - 1);
}

// The counter is read at the time of the tap, so a level opened since the listener was attached
// gives no message. The level named is the newest open one, not the one just before the card: with
// 5 open, a tap on 8 says to finish level 5.
void levelSelectionScript::LockedLevelClicked(int level) {
  if (level <= UnlockedLevels()) return;
  ui::Toast::Show("Level " + std::to_string(level) + " is locked. Finish level " +
                      std::to_string(UnlockedLevels()) + " first.",
                  2.5);
}

void levelSelectionScript::SettleRow(bool newest_in_view, float rate) {
  ui::ScrollRect* view = scrolGroup ? ScrollViewOf(*scrolGroup) : nullptr;
  // A row the player is holding is left alone, so the easing does not pull against the drag. The
  // first card is needed because its width stands for that of all cards.
  if (!view || view->Held() || levels.empty() || !levels[0]) return;
  const auto content = ui::ScreenRect(*scrolGroup);
  const auto viewport = ui::ScreenRect(view->ViewportObject());
  const auto* card = levels[0]->GetComponent<ui::RectTransform>();
  const auto* row = scrolGroup->GetComponent<ui::HorizontalLayoutGroup>();
  if (!content || !viewport || !card || !row) return;
  // The distance the content can travel, in pixels. Normalized positions 0 to 1 map to offsets 0
  // to room, so a row that fits its view has nothing to settle and would otherwise lead to a
  // division by zero.
  const float room = content->width - viewport->width;
  // One card and the gap after it, in pixels (from the layout, not the pulsing scale).
  const float stride = (card->sizeDelta.x + row->spacing) * PixelsPerUnit(*scrolGroup);
  if (room <= 0.0f || stride <= 0.0f) return;
  Vec2 pos = view->NormalizedPosition();
  const float offset = pos.x * room;
  // Offset counted in whole cards. With a room of 2400, a stride of 400 and a position of 0.4, the
  // offset is 960, or 2.4 cards; that rounds to 2, so the target is 800.
  float cards = std::round(offset / stride);
  if (newest_in_view) {
    // Whole cards that fit in the view, at least one; the extra pixel absorbs rounding. A view of
    // 1600 with a stride of 400 shows 4, so with level 10 newest (index 9) the first card shown is
    // kept between 6 and 9.
    const float shown = std::max(1.0f, std::floor((viewport->width + 1.0f) / stride));
    const float newest = static_cast<float>(UnlockedLevels() - 1);
    cards = std::clamp(cards, newest - shown + 1.0f, newest);
  }
  // The end of the row need not be a multiple of the stride, so the target is held within the
  // scrollable range.
  const float target = std::clamp(cards * stride, 0.0f, room);
  const float gap = target - offset;
  // Less than half a pixel off counts as settled, which avoids writing the position on every
  // update of a resting row.
  if (std::abs(gap) < 0.5f) return;
  // At rate 10 a frame of 0.016 s covers 16% of the gap. The cap of 1 makes a long frame land on
  // the target instead of overshooting, and unscaled time keeps the easing independent of the
  // game's time scale.
  const float step = rate > 0.0f ? gap * std::min(1.0f, rate * static_cast<float>(Time::UnscaledDelta())) : gap;
  pos.x = (std::abs(gap - step) < 0.5f ? target : offset + step) / room;
  view->SetNormalizedPosition(pos);
}

// Takes `dx` in layout units; a positive value shifts the row right and brings earlier cards into
// view.
void levelSelectionScript::MoveRow(float dx) {
  if (!scrolGroup) return;
  if (ui::ScrollRect* view = ScrollViewOf(*scrolGroup)) {
    // The scroll view owns its content's position: the move becomes a change of the scroll
    // position, and the view keeps the row between its ends.
    const auto content = ui::ScreenRect(*scrolGroup);
    const auto viewport = ui::ScreenRect(view->ViewportObject());
    if (!content || !viewport) return;
    const float room_px = content->width - viewport->width;
    if (room_px <= 0.0f) return;
    // The row's own position is measured in its parent's units, hence the parent's scale here,
    // while SettleRow measures the cards inside the row and uses the row's scale. The parent
    // exists, since the scroll view was found among the ancestors.
    const float dx_px = dx * PixelsPerUnit(*scrolGroup->parent());
    Vec2 pos = view->NormalizedPosition();
    // Moving the content right lowers the scroll position, hence the minus. A dx of 1600 at 0.5
    // pixels per unit is 800 pixels; with a room of 2400 the position drops by a third.
    pos.x -= dx_px / room_px;
    view->SetNormalizedPosition(pos);
    return;
  }
  if (auto* rect = scrolGroup->GetComponent<ui::RectTransform>()) rect->anchoredPosition.x += dx;
  else scrolGroup->transform().local_position.x += dx;
}

void levelSelectionScript::LeftFun() { MoveRow(kPageWidth); }

void levelSelectionScript::RightFun() { MoveRow(-kPageWidth); }

void levelSelectionScript::Leave(const std::string& scene) {
  SetActive(Loading, true);  // brings the overlay's loading manager to life
  // Checked only after the overlay is active, because a manager that wakes with it may not have
  // set `instance` before.
  if (LoadingManager::instance) {
    LoadingManager::instance->LoadLevel(scene);
  } else {
    Log::Error("level selection: no loading manager; loading \"{}\" directly", scene);
    Runtime::Current().LoadScene(scene);
  }
}

void levelSelectionScript::playButtonClicked() {
  keys::kCurrentLevel.Set(keys::kCurrentLevelOnLevelPick.Get());
  Leave("Game Play");
}

void levelSelectionScript::BackButtonClicked() { Leave("Vehicle Selection"); }

void levelSelectionScript::WatchVideo() {
  if (!Device::Get().InternetReachable()) {
    ui::Toast::Show("No Internet Connection");
    return;
  }
  // The reward kind is stored before the request, so it is already in place when the ad service
  // takes over.
  keys::kR.Set(keys::reward::kSingle);
  if (AdsLoader::instance) AdsLoader::instance->FreeCash();
  else Log::Error("level selection: no ad services to ask for a free-coin video");
}

void levelSelectionScript::RateUs() {
  // A nonzero kRateUs skips the panel and goes straight to the store page.
  if (keys::kRateUs.Get() != 0) menus::OpenAppStorePage();
  else SetActive(rateUsBG, true);
}

void levelSelectionScript::MoreGames() { menus::OpenDeveloperPage(); }

void levelSelectionScript::PrivacyActiveBtn() { SetActive(privacyPanel, true); }

void levelSelectionScript::PrivacySave() {
  keys::kPrivacy.Set(1);
  SetActive(privacyPanel, false);
}

void levelSelectionScript::PrivacyLink() { menus::OpenPrivacyPolicy(); }

void levelSelectionScript::LoadingFalseback() { SetActive(Loading, false); }

void levelSelectionScript::RateNow() {
  SetActive(rateUsBG, false);
  menus::OpenAppStorePage();
}

MD_COMPONENT(levelSelectionScript);

}  // namespace md
