/*
 * Steps a one-time driving hint through its phases, from waiting for the mission's opening to
 * being dismissed. OnUpdate polls the mission manager each frame and calls Show once the vehicle
 * is back and the screen is clear; Show fills in the texts and starts the timer. Dismiss, reached
 * by the button or the timer, ends the hint and stores that it was seen.
 */
#include "settings/ControlsHint.h"

#include "core/keys.h"
#include "mission/setup/GamePlayManager.h"
#include "platform/device.h"
#include "platform/key_bindings.h"
#include "platform/physics_copter.h"
#include "platform/runtime.h"
#include "platform/ui/graphic.h"

namespace md {

void ControlsHint::Describe(ClassBuilder<ControlsHint>& c) {
  c.Field("panel", &ControlsHint::panel);
  c.Field("after", &ControlsHint::after);
  c.Field("touchText", &ControlsHint::touchText);
  c.Field("keysRow", &ControlsHint::keysRow);
  c.Field("keyTexts", &ControlsHint::keyTexts);
  c.Field("shownFor", &ControlsHint::shownFor);
  c.Op("Dismiss", &ControlsHint::Dismiss);
}

// The panel is hidden even when the hint is still due, since Show is what turns it on. A stored 1
// goes straight to the final phase, so OnUpdate does nothing.
void ControlsHint::OnStart() {
  if (panel) panel->SetActive(false);
  if (keys::kControlsHintSeen.Get() == 1) phase_ = Phase::kDone;
}

void ControlsHint::OnUpdate() {
  const GamePlayManager* mission = GamePlayManager::instance;
  switch (phase_) {
    case Phase::kDone: return;
    // The opening takes the vehicle away a moment after the scene starts; the hint waits for it to
    // come back.
    case Phase::kWaitingForOpening:
      // The hand-over must be seen pending first: before the opening begins it is not pending
      // either, and testing only for that would show the hint too early. Without a manager the
      // phase stays as it is.
      if (mission && mission->AwaitingHandOver()) phase_ = Phase::kWaitingForHandOver;
      return;
    case Phase::kWaitingForHandOver:
      // The copter flies with buttons of its own: its missions leave the hint for a car's.
      if (mission && mission->playerPrefab && mission->playerPrefab->GetComponent<CopterController>()) {
        // Set directly instead of through Dismiss, which would store the hint as seen.
        phase_ = Phase::kDone;
        return;
      }
      // A canvas or overlay that is not assigned does not hold the hint back; an assigned canvas
      // must be active and an assigned overlay hidden.
      if (mission && !mission->AwaitingHandOver() &&
          (!mission->vehicleCanvas || mission->vehicleCanvas->ActiveInHierarchy()) &&
          (!after || !after->ActiveInHierarchy()))
        Show();
      return;
    case Phase::kShown:
      shownFor += static_cast<float>(Time::Delta());
      if (shownFor >= kShowSeconds) Dismiss();
      return;
  }
}

void ControlsHint::Show() {
  phase_ = Phase::kShown;
  shownFor = 0.0f;
  if (touchText) {
    switch (keys::kControls.Get()) {
      case 0: touchText->text = kTiltText; break;
      case 1: touchText->text = kWheelText; break;
      default: touchText->text = kButtonsText; break;
    }
  }
  const bool keyboard = Device::Get().HasKeyboard();
  if (keysRow) keysRow->SetActive(keyboard);
  if (keyboard) {
    const KeyBindings bindings = KeyBindings::Load();
    // Bounded by both the action count and the list, so a shorter list fills only the labels it
    // has.
    for (int i = 0; i < kDriveActionCount && i < static_cast<int>(keyTexts.size()); ++i)
      if (ui::Text* t = keyTexts[static_cast<size_t>(i)]) t->text = bindings.Key(static_cast<DriveAction>(i));
  }
  if (panel) panel->SetActive(true);
}

void ControlsHint::Dismiss() {
  // A second call, such as a tap after the timer has run out, changes nothing.
  if (phase_ == Phase::kDone) return;
  phase_ = Phase::kDone;
  if (panel) panel->SetActive(false);
  keys::kControlsHintSeen.Set(1);
}

MD_COMPONENT(ControlsHint);

}  // namespace md
