/*
 * Carries the player's settings between the store, the screen and the engine. OnStart reads the
 * store and ends in defaultSettings, which applies the values; from then on the button and slider
 * handlers change the engine and the labels at once and keep the choice in a working field such as
 * qualityCount or soundVolume. saveButtonClicked writes those fields back. Some choices have no
 * field: the sensitivity is read from its slider, the frame-rate switch from its label's
 * visibility and the assists from VehicleController. OnStart has to run before a save, or the
 * fields' defaults would replace the stored choices.
 */
#include "settings/settingScript.h"

#include "core/keys.h"
#include "platform/audio/mixer.h"
#include "platform/config.h"
#include "platform/log.h"
#include "platform/render/graphics.h"
#include "platform/ui/graphic.h"
#include "platform/runtime.h"
#include "platform/ui/selectable.h"
#include "platform/ui/strings.h"
#include "mission/setup/GamePlayManager.h"
#include "mission/vehicle/MobileVehicleControls.h"

#include <algorithm>
#include <cmath>

namespace md {
namespace {

constexpr Color kSelectedTint{0.80f, 0.22f, 0.20f, 1.0f};  // red: the chosen control mode
constexpr Color kPlainTint{1.0f, 1.0f, 1.0f, 1.0f};

// Null is allowed here and in the two helpers below, since a layout may leave out any of these
// labels, objects or icons.
void SetText(ui::Text* text, const char* value) {
  if (text) text->text = value;
}

void SetActive(GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

void Tint(ui::Image* image, bool selected) {
  if (image) image->color = selected ? kSelectedTint : kPlainTint;
}

void SetMixer(std::string_view parameter, float db) { Audio::Mixer().SetFloat(parameter, db); }

void SetSensitivity(float sensitivity) {
  VehicleController::SetSteeringResponse(settingScript::SteeringResponseFor(sensitivity));
}

}  // namespace

void settingScript::Describe(ClassBuilder<settingScript>& c) {
  c.Field("soundVolume", &settingScript::soundVolume);
  c.Field("musicVolume", &settingScript::musicVolume);
  c.Field("soundSlider", &settingScript::soundSlider);
  c.Field("musicSlider", &settingScript::musicSlider);
  c.Field("SenstivitySlider", &settingScript::SenstivitySlider);
  c.Field("qualityText", &settingScript::qualityText);
  c.Field("shadowText", &settingScript::shadowText);
  c.Field("tiltControl", &settingScript::tiltControl);
  c.Field("steeringControl", &settingScript::steeringControl);
  c.Field("buttonControls", &settingScript::buttonControls);
  c.Field("qualityCount", &settingScript::qualityCount);
  c.Field("shadowCount", &settingScript::shadowCount);
  c.Field("controlsCount", &settingScript::controlsCount);
  c.Field("leftRightControlsCount", &settingScript::leftRightControlsCount);
  c.Field("isGamePlay", &settingScript::isGamePlay);
  c.Field("rightControls", &settingScript::rightControls);
  c.Field("leftControls", &settingScript::leftControls);
  c.Field("FlipButtonHover", &settingScript::FlipButtonHover);
  c.Field("vehicleMobileButtons", &settingScript::vehicleMobileButtons);
  c.Field("fpsLabel", &settingScript::fpsLabel);
  c.Field("fpsText", &settingScript::fpsText);
  c.Field("languageText", &settingScript::languageText);
  c.Field("accelerateAssistText", &settingScript::accelerateAssistText);
  c.Field("steeringAssistText", &settingScript::steeringAssistText);
  c.Field("brakingAssistText", &settingScript::brakingAssistText);
  c.Field("worldEdgeText", &settingScript::worldEdgeText);
  c.Field("worldEdgeCount", &settingScript::worldEdgeCount);
  c.Field("saves", &settingScript::saves);

  c.Op("defaultSettings", &settingScript::defaultSettings);
  c.Op("adjustSoundVolume", &settingScript::adjustSoundVolume);
  c.Op("adjustMusicVolume", &settingScript::adjustMusicVolume);
  c.Op("adjustSensitivity", &settingScript::adjustSensitivity);
  c.Op("QualityLeftRightBtn", &settingScript::QualityLeftRightBtn);
  c.Op("graphicsSettingLow", &settingScript::graphicsSettingLow);
  c.Op("graphicsSettingMedium", &settingScript::graphicsSettingMedium);
  c.Op("graphicsSettingHigh", &settingScript::graphicsSettingHigh);
  c.Op("ShadowLeftRightBtn", &settingScript::ShadowLeftRightBtn);
  c.Op("tiltMode", &settingScript::tiltMode);
  c.Op("steeringMode", &settingScript::steeringMode);
  c.Op("buttonMode", &settingScript::buttonMode);
  c.Op("RightHandBtn", &settingScript::RightHandBtn);
  c.Op("LefthandBtn", &settingScript::LefthandBtn);
  c.Op("LanguageLeftRightBtn", &settingScript::LanguageLeftRightBtn);
  c.Op("FpsLeftRightBtn", &settingScript::FpsLeftRightBtn);
  c.Op("AccelerateAssistBtn", &settingScript::AccelerateAssistBtn);
  c.Op("SteeringAssistBtn", &settingScript::SteeringAssistBtn);
  c.Op("BrakingAssistBtn", &settingScript::BrakingAssistBtn);
  c.Op("WorldEdgeBtn", &settingScript::WorldEdgeBtn);
  c.Op("saveButtonClicked", &settingScript::saveButtonClicked);
}

// These are the settings' own numbers, the ones stored under kControls, and not the controller's;
// an empty result makes defaultSettings leave the controller and the icons as they are.
std::optional<MobileControlMode> settingScript::ModeForControls(int controls) {
  switch (controls) {
    case 0: return MobileControlMode::kGyroscope;
    case 1: return MobileControlMode::kSteeringWheel;
    case 2: return MobileControlMode::kTouchButtons;
    default: return std::nullopt;
  }
}

float settingScript::SteeringResponseFor(float sensitivity) {
  // The check comes before the clamp because comparisons with NaN are false and std::clamp would
  // hand it back. With it, NaN gives 1.0, 0.8 gives 1.3 and 4 gives 1.5.
  if (std::isnan(sensitivity)) sensitivity = 0.5f;
  return 0.5f + std::clamp(sensitivity, 0.0f, 1.0f);
}

void settingScript::OnCreate() {
  if (!instance) BindInstance(instance);
}

void settingScript::OnStart() {
  controlsCount = keys::kControls.Get();
  leftRightControlsCount = keys::kControlLeftRight.Get();
  // The sound key decides for both volumes. They must be stored before defaultSettings below,
  // which reads them back from the store.
  if (!keys::kSound.Has()) {
    keys::kSound.Set(kFirstRunVolume);
    keys::kMusic.Set(kFirstRunVolume);
  }
  ShowLanguage();
  // A stored switch wins over the configuration: with 0 stored the label stays hidden even if
  // debug.show_fps is true.
  ShowFps(keys::kShowFps.Has() ? keys::kShowFps.Get() == 1 : Config::GetBool("debug.show_fps", false));
  ShowAssists({keys::kAssistAccelerate.Get() == 1, keys::kAssistSteering.Get() == 1, keys::kAssistBraking.Get() == 1});
  // Any stored value other than barriers counts as respawn, so worldEdgeCount holds one of the two
  // known values.
  worldEdgeCount = keys::kWorldEdge.Get() == keys::kWorldEdgeBarriers ? keys::kWorldEdgeBarriers : keys::kWorldEdgeRespawn;
  SetText(worldEdgeText, worldEdgeCount == keys::kWorldEdgeBarriers ? "BARRIERS" : "RESPAWN");
  defaultSettings();
}

// Takes its values from the store and not from the working fields, so volume changes not yet saved
// are dropped when it runs again.
void settingScript::defaultSettings() {
  // 1-2. Volumes: the sliders follow the store (their notifications reach adjustSoundVolume and
  // adjustMusicVolume), then the mixer gets the stored levels themselves.
  const float sound = keys::kSound.Get();
  const float music = keys::kMusic.Get();
  if (soundSlider) soundSlider->SetValue(sound);
  if (musicSlider) musicSlider->SetValue(music);
  // A slider that already stood at the stored value sends no notification: take the stored
  // values here too, so a save never writes back the defaults instead of what was chosen.
  soundVolume = sound;
  musicVolume = music;
  SetMixer("SoundVol", sound);
  // A stored -20 plays at -35 dB in a mission, while musicVolume stays -20.
  SetMixer("MusicVol", isGamePlay ? music + kGamePlayMusicOffset : music);

  // 3. Sensitivity.
  const float sensitivity = keys::kSenstivity.Get();
  if (SenstivitySlider) SenstivitySlider->SetValue(sensitivity);
  // Called directly too, so the stored sensitivity reaches the controller even when the layout has
  // no slider.
  SetSensitivity(sensitivity);

  // 4. Quality: the engine gets what is stored (it clamps a bad level itself); label and
  // selection only follow a known level.
  const int quality = keys::kQuality.Get();
  Graphics::SetQualityLevel(quality);
  Log::Info("tempQuality {}", quality);
  switch (quality) {
    case 2: SetText(qualityText, "HIGH"); qualityCount = 2; break;
    case 1: SetText(qualityText, "MEDIUM"); qualityCount = 1; break;
    case 0: SetText(qualityText, "LOW"); qualityCount = 0; break;
    default: break;
  }

  // 5. Shadows.
  const int shadow = keys::kShadow.Get();
  if (shadow == 1) {
    Graphics::SetShadows(ShadowMode::kOn);
    SetText(shadowText, "ON");
    shadowCount = 1;
  } else if (shadow == 0) {
    Graphics::SetShadows(ShadowMode::kOff);
    SetText(shadowText, "OFF");
    shadowCount = 0;
  }

  // 6. Control mode.
  const int controls = keys::kControls.Get();
  Log::Info("tempControls {}", controls);
  if (auto mode = ModeForControls(controls)) {
    VehicleController::SetMobileMode(*mode);
    if (controls == 2) Log::Info("steer");
    // ShowControlMode takes the settings number, not `*mode`: tilt is 0 here but the gyroscope is
    // 1 for the controller.
    ShowControlMode(controls);
  }

  // 7. Hand layout; an unknown value ends here, before any group is switched or rebound.
  const int hand = keys::kControlLeftRight.Get();
  if (hand != 0 && hand != 1) return;
  SetActive(FlipButtonHover, hand == 1);
  MirrorIcons(hand == 1);
  if (isGamePlay) ShowHandGroups(hand == 1);
  // Comes after ShowHandGroups so that the controls are looked up with the chosen hand's group
  // already switched on; both hand buttons keep this order.
  if (vehicleMobileButtons) vehicleMobileButtons->FindButtons();
}

void settingScript::adjustSoundVolume(float newVolumeSound) {
  SetMixer("SoundVol", newVolumeSound);
  soundVolume = newVolumeSound;
}

// The offset goes to the mixer only. Were it kept in musicVolume, a save would store it, and each
// further load and save in a mission would lower the music by another 15 dB.
void settingScript::adjustMusicVolume(float newVolumeMusic) {
  SetMixer("MusicVol", isGamePlay ? newVolumeMusic + kGamePlayMusicOffset : newVolumeMusic);
  musicVolume = newVolumeMusic;
}

void settingScript::adjustSensitivity(float value) { SetSensitivity(value); }

// Steps through 0 to 2 and stops at both ends: Left at 0 and Right at 2 do nothing, as does any
// other name. From 1, Right makes qualityCount 2 and calls graphicsSettingHigh.
void settingScript::QualityLeftRightBtn(std::string Btnname) {
  if (Btnname == "Left") {
    if (qualityCount < 1) return;
    qualityCount -= 1;
    if (qualityCount == 0) graphicsSettingLow();
    else if (qualityCount == 1) graphicsSettingMedium();
  } else if (Btnname == "Right") {
    if (qualityCount > 1) return;
    qualityCount += 1;
    if (qualityCount == 1) graphicsSettingMedium();
    else if (qualityCount == 2) graphicsSettingHigh();
  }
}

void settingScript::SetQuality(int level, const char* label) {
  Graphics::SetQualityLevel(level);
  SetText(qualityText, label);
  qualityCount = level;
}

void settingScript::graphicsSettingLow() { SetQuality(0, "LOW"); }
void settingScript::graphicsSettingMedium() { SetQuality(1, "MEDIUM"); }
void settingScript::graphicsSettingHigh() { SetQuality(2, "HIGH"); }

void settingScript::ShadowLeftRightBtn() {
  if (shadowCount == 1) {
    Graphics::SetShadows(ShadowMode::kOff);
    SetText(shadowText, "OFF");
    shadowCount = 0;
  } else {
    Graphics::SetShadows(ShadowMode::kOn);
    SetText(shadowText, "ON");
    shadowCount = 1;
  }
}

void settingScript::ShowControlMode(int mode) {
  Tint(tiltControl, mode == 0);
  Tint(steeringControl, mode == 1);
  Tint(buttonControls, mode == 2);
}

// Inside a mission the on-screen controls are looked up again after a mode change, and this must
// follow SetMobileMode so that FindButtons runs with the new mode set. The steering wheel and
// button handlers below work the same way.
void settingScript::tiltMode() {
  VehicleController::SetMobileMode(MobileControlMode::kGyroscope);
  controlsCount = 0;
  ShowControlMode(0);
  if (isGamePlay) RebindControls();
}

void settingScript::steeringMode() {
  VehicleController::SetMobileMode(MobileControlMode::kSteeringWheel);
  controlsCount = 1;
  ShowControlMode(1);
  if (isGamePlay) RebindControls();
}

void settingScript::buttonMode() {
  VehicleController::SetMobileMode(MobileControlMode::kTouchButtons);
  controlsCount = 2;
  ShowControlMode(2);
  if (isGamePlay) RebindControls();
}

// Sets the scale outright instead of multiplying by -1, so repeated calls with the same argument
// do not flip the icons back. A negative x mirrors them left to right.
void settingScript::MirrorIcons(bool mirrored) {
  const Vec3 scale = mirrored ? Vec3(-1.0f, 1.0f, 1.0f) : Vec3(1.0f);
  for (ui::Image* icon : {tiltControl, steeringControl, buttonControls}) {
    if (icon) icon->transform().local_scale = scale;
  }
}

void settingScript::ShowHandGroups(bool left_hand) {
  SetActive(rightControls, !left_hand);
  SetActive(leftControls, left_hand);
}

void settingScript::RebindControls() {
  if (vehicleMobileButtons) vehicleMobileButtons->FindButtons();
}

// In the menu only leftRightControlsCount and the icons change, and the choice waits for a save;
// in a mission the store, the control groups and the button lookup follow at once.
void settingScript::RightHandBtn() {
  leftRightControlsCount = 0;
  SetActive(FlipButtonHover, false);
  MirrorIcons(false);
  if (isGamePlay) {
    keys::kControlLeftRight.Set(0);
    ShowHandGroups(false);
    RebindControls();
  }
}

void settingScript::LefthandBtn() {
  leftRightControlsCount = 1;
  MirrorIcons(true);
  SetActive(FlipButtonHover, true);
  if (isGamePlay) {
    keys::kControlLeftRight.Set(1);
    ShowHandGroups(true);
    RebindControls();
  }
}

void settingScript::LanguageLeftRightBtn(std::string Btnname) {
  if (Btnname != "Left" && Btnname != "Right") return;
  Runtime& rt = Runtime::Current();
  const auto dir = Strings::LangDir(rt);
  const std::vector<std::string> codes = Strings::Languages(dir);
  // With fewer than two languages there is nothing to switch to, and an empty list would make the
  // modulo below divide by zero.
  if (codes.size() < 2) return;
  const auto at = std::find(codes.begin(), codes.end(), Strings::Current(rt));
  // A current language missing from the list counts as the first. Below, codes.size() is added
  // before the subtraction because the indices are unsigned: with three languages, Left from 0
  // gives (0 + 3 - 1) % 3 = 2.
  const size_t i = at == codes.end() ? 0 : static_cast<size_t>(at - codes.begin());
  // The arrows wrap round: with two languages either arrow switches.
  const size_t next = Btnname == "Right" ? (i + 1) % codes.size() : (i + codes.size() - 1) % codes.size();
  std::string why;
  // The store and the label below use Strings::Current and not codes[next], so they follow the
  // language in effect even when Use fails.
  if (!Strings::Use(rt, dir, codes[next], &why)) Log::Warn("Language: {}", why);
  // The pause menu's language button keeps the choice at once, as the hand layout there does: a
  // player who leaves through HOME has not pressed anything that saves.
  if (isGamePlay) keys::kLanguage.Set(Strings::Current(rt));
  ShowLanguage();
}

void settingScript::ShowLanguage() {
  if (languageText) SetText(languageText, Strings::CurrentName(Runtime::Current()).c_str());
}

void settingScript::ShowFps(bool shown) {
  SetActive(fpsLabel, shown);
  SetText(fpsText, shown ? "ON" : "OFF");
}

void settingScript::FpsLeftRightBtn() { ShowFps(!(fpsLabel && fpsLabel->active_self())); }

// The controller holds the assist state; the buttons read it, flip one flag and pass all three
// back, so the other two keep their values.
void settingScript::ShowAssists(const DrivingAssists& assists) {
  VehicleController::SetAssists(assists);
  SetText(accelerateAssistText, assists.accelerate ? "ON" : "OFF");
  SetText(steeringAssistText, assists.steering ? "ON" : "OFF");
  SetText(brakingAssistText, assists.braking ? "ON" : "OFF");
}

void settingScript::AccelerateAssistBtn() {
  DrivingAssists a = VehicleController::Assists();
  a.accelerate = !a.accelerate;
  ShowAssists(a);
}

void settingScript::SteeringAssistBtn() {
  DrivingAssists a = VehicleController::Assists();
  a.steering = !a.steering;
  ShowAssists(a);
}

// Without a GamePlayManager only the working value and the label change; with one, the running
// mission gets the new edge at once.
void settingScript::ShowWorldEdge(int edge) {
  worldEdgeCount = edge;
  SetText(worldEdgeText, edge == keys::kWorldEdgeBarriers ? "BARRIERS" : "RESPAWN");
  if (GamePlayManager::instance) GamePlayManager::instance->SetEdgeBarriers(edge == keys::kWorldEdgeBarriers);
}

void settingScript::WorldEdgeBtn() {
  ShowWorldEdge(worldEdgeCount == keys::kWorldEdgeBarriers ? keys::kWorldEdgeRespawn : keys::kWorldEdgeBarriers);
}

void settingScript::BrakingAssistBtn() {
  DrivingAssists a = VehicleController::Assists();
  a.braking = !a.braking;
  ShowAssists(a);
}

// The working fields go to the store as they stand, so the handlers must keep them in step with
// what is on screen.
void settingScript::saveButtonClicked() {
  PrefTransaction save;  // one save, one commit: never half the old settings, half the new
  keys::kQuality.Set(qualityCount);
  keys::kShadow.Set(shadowCount);
  keys::kControls.Set(controlsCount);
  keys::kControlLeftRight.Set(leftRightControlsCount);
  keys::kSound.Set(soundVolume);
  keys::kMusic.Set(musicVolume);
  if (soundSlider) soundSlider->SetValue(keys::kSound.Get());
  if (musicSlider) musicSlider->SetValue(keys::kMusic.Get());
  // Without a slider on screen the sensitivity in effect is the stored one.
  keys::kSenstivity.Set(SenstivitySlider ? SenstivitySlider->Value() : keys::kSenstivity.Get());
  // With no label the key is left untouched, so a player who never stored a choice still gets the
  // configuration's value.
  if (fpsLabel) keys::kShowFps.Set(fpsLabel->active_self() ? 1 : 0);
  const DrivingAssists assists = VehicleController::Assists();
  keys::kAssistAccelerate.Set(assists.accelerate ? 1 : 0);
  keys::kAssistSteering.Set(assists.steering ? 1 : 0);
  keys::kAssistBraking.Set(assists.braking ? 1 : 0);
  keys::kWorldEdge.Set(worldEdgeCount);
  keys::kLanguage.Set(Strings::Current(Runtime::Current()));
  if (isGamePlay) RebindControls();
  ++saves;
}

MD_COMPONENT(settingScript);

}  // namespace md
