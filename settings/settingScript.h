#pragma once
// The settings screen: sound and music volumes, sensitivity, graphics quality, shadows, the
// driving control mode and the hand layout of the on-screen driving controls. One component
// serves the menus' settings panel and, with `isGamePlay`, the settings tab of the mission's
// pause menu, where it also switches the mission's two groups of driving controls.
//
// Every choice takes effect at once (mixer, renderer, controller) and reaches the store only on
// saveButtonClicked — which the mission HUD calls on Resume and Restart — except the hand layout
// inside a mission, which is written at once. Working values start from the store on the first
// frame (defaultSettings), so the component must sit on an object that is shown when the scene
// starts, even where its panel is hidden.
//
// Volumes are decibels on the mixer's "SoundVol" and "MusicVol"; the mission plays music
// kGamePlayMusicOffset dB below the chosen level, while the stored value is always the slider's.
//
// Control modes map onto the vehicle controller's own mode numbers: 0 tilt -> gyroscope (1),
// 1 steering wheel -> steering wheel (2), 2 buttons -> touch buttons (0); the joystick is never
// chosen here. The sensitivity slider (0..1) sets how quickly the player's steering answers: the
// controller's steering response is 0.5 + sensitivity, so half as quick at the left end, as the
// vehicle is tuned at the default 0.5 and half as quick again at the right end.

#include "platform/physics_vehicle.h"
#include "platform/registry.h"

#include <optional>
#include <string>

namespace md {

class MobileVehicleControls;

namespace ui {
class Image;
class Slider;
class Text;
}  // namespace ui

class settingScript : public Component {
 public:
  static inline settingScript* instance = nullptr;
  static void Describe(ClassBuilder<settingScript>& c);

  static constexpr float kFirstRunVolume = -20.0f;
  static constexpr float kGamePlayMusicOffset = -15.0f;

  // --- layout fields, in the game's declaration order ----------------------------------------
  float soundVolume = kFirstRunVolume;
  float musicVolume = kFirstRunVolume;
  ui::Slider* soundSlider = nullptr;
  ui::Slider* musicSlider = nullptr;
  ui::Slider* SenstivitySlider = nullptr;
  ui::Text* qualityText = nullptr;
  ui::Text* shadowText = nullptr;
  ui::Image* tiltControl = nullptr;
  ui::Image* steeringControl = nullptr;
  ui::Image* buttonControls = nullptr;
  int qualityCount = 1;
  int shadowCount = 0;
  int controlsCount = 2;
  int leftRightControlsCount = 0;
  bool isGamePlay = false;
  GameObject* rightControls = nullptr;
  GameObject* leftControls = nullptr;
  GameObject* FlipButtonHover = nullptr;
  MobileVehicleControls* vehicleMobileButtons = nullptr;  // the mission's on-screen controls
  // Frame-rate label (an FpsDisplay object) and the text of its switch; shown while the switch is
  // on. It starts from "ShowFps" (absent: the configuration's "debug.show_fps") and is saved with
  // the other settings.
  GameObject* fpsLabel = nullptr;
  ui::Text* fpsText = nullptr;
  // The language row (in a mission: the pause menu's language button): its label shows the
  // language's own name. The arrows switch the texts at once; the choice is stored under
  // "Language" with the other settings, and in a mission at once.
  ui::Text* languageText = nullptr;
  int saves = 0;  // how many times the settings were saved (the HUD's Resume and Restart)

  // The controller's mode for a control mode of the settings; nullopt for an unknown number.
  static std::optional<MobileControlMode> ModeForControls(int controls);
  // 0.5 + sensitivity, the sensitivity clamped to 0..1 (NaN reads as the default 0.5).
  static float SteeringResponseFor(float sensitivity);

  void OnCreate() override;
  void OnStart() override;

  // Applies every stored setting to the screen, the engine and the driving controls.
  void defaultSettings();

  // --- controls of the screen -----------------------------------------------------------------
  void adjustSoundVolume(float newVolumeSound);
  void adjustMusicVolume(float newVolumeMusic);
  // The sensitivity slider: the steering response follows at once.
  void adjustSensitivity(float value);
  void QualityLeftRightBtn(std::string Btnname);
  void graphicsSettingLow();
  void graphicsSettingMedium();
  void graphicsSettingHigh();
  void ShadowLeftRightBtn();
  void tiltMode();
  void steeringMode();
  void buttonMode();
  void RightHandBtn();
  void LefthandBtn();
  void LanguageLeftRightBtn(std::string Btnname);
  void FpsLeftRightBtn();
  // Stores every setting now in effect under its key.
  void saveButtonClicked();

 private:
  void SetQuality(int level, const char* label);
  void ShowControlMode(int mode);
  void MirrorIcons(bool mirrored);
  void ShowHandGroups(bool left_hand);
  void RebindControls();
  void ShowFps(bool shown);
  void ShowLanguage();
};

}  // namespace md
