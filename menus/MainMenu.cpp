/*
 * Resets time scale, sound and cursor on entry, writes saved defaults, then serves the exit dialog
 * and privacy panel through bound calls. `isExit` mirrors the dialog: ExitFun and No change both
 * together, and the back key reads the flag to choose between them. Code that shows or hides the
 * dialog must go through those two, or the next back press picks the wrong one.
 */
#include "menus/MainMenu.h"

#include "core/keys.h"
#include "menus/store_links.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/runtime.h"

namespace md {
namespace {

// Accepts null, so the layout may leave a panel unset.
void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void MainMenu::Describe(ClassBuilder<MainMenu>& c) {
  c.Field("exitdlg", &MainMenu::exitdlg);
  c.Field("privacyPanel", &MainMenu::privacyPanel);
  c.Field("isExit", &MainMenu::isExit);
  c.Op("ExitFun", &MainMenu::ExitFun);
  c.Op("Yes", &MainMenu::Yes);
  c.Op("No", &MainMenu::No);
  c.Op("PrivacyActiveBtn", &MainMenu::PrivacyActiveBtn);
  c.Op("PrivacySave", &MainMenu::PrivacySave);
  c.Op("PrivacyLink", &MainMenu::PrivacyLink);
}

void MainMenu::OnStart() {
  Time::SetScale(1.0);
  AudioListener::SetPause(false);
  Device& device = Device::Get();
  device.SetCursorVisible(true);
  device.SetCursorLocked(false);

  keys::kPrivacy.Set(1);
  // Record 0 stands for the whole set: once it exists the loop is skipped, and stars already
  // earned are kept.
  if (!keys::kLevelStar.Has(0)) {
    // One commit: "LevelStar0" is the marker, so it must never stand without the other 29.
    PrefTransaction stars;
    for (int i = 0; i < keys::kLevelStarRecords; ++i) keys::kLevelStar.Set(i, keys::kNoStarRecord);
  }
}

void MainMenu::OnUpdate() {
  if (!Input::BackPressed()) return;
  if (isExit) No();
  else ExitFun();
}

void MainMenu::ExitFun() {
  SetActive(exitdlg, true);
  isExit = true;
}

void MainMenu::Yes() { Device::Get().Quit(); }

void MainMenu::No() {
  SetActive(exitdlg, false);
  isExit = false;
}

void MainMenu::PrivacyActiveBtn() { SetActive(privacyPanel, true); }

void MainMenu::PrivacySave() {
  keys::kPrivacy.Set(1);
  SetActive(privacyPanel, false);
}

void MainMenu::PrivacyLink() { menus::OpenPrivacyPolicy(); }

MD_COMPONENT(MainMenu);

}  // namespace md
