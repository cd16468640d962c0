// Scenario steps for the menus, the settings and the sound:
//   {"show": "Loading"}                          shows a hidden object (as a layout binding would)
//   {"hide": "Player"}                           hides one (a picture without it, say)
//   {"shown": {"Canvas/Controls/LeftHand": true}}  whether objects are active in hierarchy now
//   {"type_text": "ALEX"}                        types into the text field that has the keyboard
//                                                ("\b" erases), then runs one frame
//   {"slide": "Canvas/.../MusicSlider", "to": -10}  moves a visible, interactable slider there
//   {"mixer": {"SoundVol": -20, "MusicVol": -35}}   the mixer's decibel parameters now
//   {"graphics": {"quality": 2, "shadows": true}}   the renderer's quality level and shadow mode
//   {"controls": {"mode": 1, "steering": 1.25}}     the vehicle controller's mode and response
//   {"listener": {"paused": false, "music": true}}  audio pause, and whether music is playing
//   {"quit_requested": true}                     whether the game asked to end the run

#include "app/runner.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/render/graphics.h"
#include "platform/ui/automation.h"
#include "platform/ui/selectable.h"
#include "settings/SoundManager.h"
#include "platform/physics_vehicle.h"

#include <cmath>
#include <string>

namespace md {
namespace {

using Json = Runner::Json;

// The tolerance scales with b, so callers pass the expected value second: for b = -20 it is 0.02,
// so -20.01 passes and -20.05 does not. Below a magnitude of 1 it stays at 0.001, which keeps an
// expected 0 from demanding an exact match.
bool Near(double a, double b) { return std::abs(a - b) <= 1e-3 * std::max(1.0, std::abs(b)); }

// Resolves a step's path for the steps that act on an object. Null means failure, and the callers
// put `why` into their message, so each passes a fresh string and tests the pointer before using
// it.
GameObject* Lookup(Runner& r, const Json& path, std::string* why) {
  if (!path.is_string()) {
    *why = "needs an object path";
    return nullptr;
  }
  GameObject* o = r.game().runtime().Find(path.get<std::string>(), why);
  return o;
}

// Sets only the object's own active flag and runs no frame, unlike type_text and slide; a script
// that needs the game to react adds a wait or frames step.
StepResult StepShow(Runner& r, const Json& step) {
  std::string why;
  GameObject* o = Lookup(r, step["show"], &why);
  if (!o) return {false, "cannot show: " + why};
  o->SetActive(true);
  return {true, "showed " + o->Path()};
}

StepResult StepHide(Runner& r, const Json& step) {
  std::string why;
  GameObject* o = Lookup(r, step["hide"], &why);
  if (!o) return {false, "cannot hide: " + why};
  o->SetActive(false);
  return {true, "hid " + o->Path()};
}

// Checks the pairs one after another and stops at the first that fails, so the message names a
// single path. A path that cannot be found fails even when false is wanted: hidden and missing are
// different answers. An empty object passes.
StepResult StepShown(Runner& r, const Json& step) {
  if (!step["shown"].is_object()) return {false, "shown needs {\"path\": true or false, ...}"};
  for (const auto& [path, want] : step["shown"].items()) {
    std::string why;
    // The key arrives as a plain string; wrapping it in Json lets it go through the same lookup as
    // the other steps.
    GameObject* o = Lookup(r, Json(path), &why);
    if (!o) return {false, "shown: " + why};
    if (!want.is_boolean()) return {false, "shown: " + path + " needs true or false"};
    if (o->ActiveInHierarchy() != want.get<bool>()) {
      // Reached only on a mismatch, so the wanted value alone tells the actual state: wanting true
      // here means the object is hidden.
      return {false, path + (want.get<bool>() ? " is hidden" : " is shown")};
    }
  }
  return {true, "shown " + step["shown"].dump()};
}

StepResult StepTypeText(Runner& r, const Json& step) {
  if (!step["type_text"].is_string()) return {false, "type_text needs the text to type"};
  Input::TypeText(step["type_text"].get<std::string>());
  // The text is handed over before the frame runs, so the game has had a frame with it when the
  // next step starts.
  r.AdvanceFrame();
  return {true, "typed " + step["type_text"].dump()};
}

StepResult StepSlide(Runner& r, const Json& step) {
  std::string why;
  GameObject* o = Lookup(r, step["slide"], &why);
  if (!o) return {false, "cannot slide: " + why};
  auto* slider = o->GetComponent<ui::Slider>();
  if (!slider) return {false, o->Path() + " has no Slider"};
  // SetValue below acts on the slider directly, with no touch involved, so this test is what stops
  // a script from moving a slider the player could not reach.
  if (!ui::IsVisible(*o) || !slider->IsInteractable()) return {false, o->Path() + " is hidden or not interactable"};
  if (!step["to"].is_number()) return {false, "slide needs \"to\": a number"};
  slider->SetValue(step["to"].get<float>());
  r.AdvanceFrame();
  // The value is read back after the frame, so the report shows where the slider ended up, which
  // need not be the number asked for.
  return {true, o->Path() + " at " + std::to_string(slider->Value())};
}

StepResult StepMixer(Runner&, const Json& step) {
  if (!step["mixer"].is_object()) return {false, "mixer needs {\"SoundVol\": dB, ...}"};
  for (const auto& [name, want] : step["mixer"].items()) {
    float db = 0.0f;
    // An unknown name fails here; otherwise the initial 0.0 would be compared as if it were a real
    // level.
    if (!Audio::Mixer().GetFloat(name, db)) return {false, "the mixer has no parameter " + name};
    // The type test comes first because get<double> throws on a value that is not a number.
    if (!want.is_number() || !Near(db, want.get<double>())) {
      return {false, name + " is " + std::to_string(db) + ", expected " + want.dump()};
    }
  }
  return {true, "mixer " + step["mixer"].dump()};
}

StepResult StepGraphics(Runner&, const Json& step) {
  const Json& g = step["graphics"];
  if (!g.is_object()) return {false, "graphics needs {\"quality\": n, \"shadows\": bool}"};
  // Only the keys present are compared, so an empty object passes. The contains test must stay
  // first, since indexing a const Json with an absent key is not allowed. The number must be
  // written as an integer: 2.0 fails even at level 2.
  if (g.contains("quality") && (!g["quality"].is_number_integer() || Graphics::QualityLevel() != g["quality"].get<int>())) {
    return {false, "quality level is " + std::to_string(Graphics::QualityLevel()) + ", expected " + g["quality"].dump()};
  }
  if (g.contains("shadows") && (!g["shadows"].is_boolean() || Graphics::ShadowsOn() != g["shadows"].get<bool>())) {
    return {false, std::string("shadows are ") + (Graphics::ShadowsOn() ? "on" : "off") + ", expected " + g["shadows"].dump()};
  }
  return {true, "graphics " + g.dump()};
}

StepResult StepControls(Runner&, const Json& step) {
  const Json& c = step["controls"];
  if (!c.is_object()) return {false, "controls needs {\"mode\": n, \"steering\": factor}"};
  // The mode is turned into its number so that it can be compared with the script's integer and
  // printed in the message.
  const int mode = static_cast<int>(VehicleController::MobileMode());
  if (c.contains("mode") && (!c["mode"].is_number_integer() || mode != c["mode"].get<int>())) {
    return {false, "controller mode is " + std::to_string(mode) + ", expected " + c["mode"].dump()};
  }
  const float response = VehicleController::SteeringResponse();
  // Steering goes through Near because the response is a float: an expected 1.25 accepts a
  // difference of up to 0.00125, while the mode above must match exactly.
  if (c.contains("steering") && (!c["steering"].is_number() || !Near(response, c["steering"].get<double>()))) {
    return {false, "steering response is " + std::to_string(response) + ", expected " + c["steering"].dump()};
  }
  return {true, "controls " + c.dump()};
}

StepResult StepListener(Runner&, const Json& step) {
  const Json& l = step["listener"];
  if (!l.is_object()) return {false, "listener needs {\"paused\": bool, \"music\": bool}"};
  if (l.contains("paused") && AudioListener::pause() != l["paused"].get<bool>()) {
    return {false, std::string("the listener is ") + (AudioListener::pause() ? "paused" : "playing")};
  }
  if (l.contains("music")) {
    const SoundManager* sm = SoundManager::instance;
    // A missing manager or a missing music source counts as not playing, so {"music": false} also
    // passes before any SoundManager exists.
    const bool playing = sm && sm->MusicAudiosource && sm->MusicAudiosource->IsPlaying();
    if (playing != l["music"].get<bool>()) return {false, playing ? "music is playing" : "no music is playing"};
  }
  return {true, "listener " + l.dump()};
}

// Only reads the device's flag and compares it; the run carries on after a match, even when the
// game has asked to quit.
StepResult StepQuitRequested(Runner&, const Json& step) {
  if (!step["quit_requested"].is_boolean()) return {false, "quit_requested takes true or false"};
  const bool asked = Device::Get().QuitRequested();
  if (asked != step["quit_requested"].get<bool>()) {
    return {false, asked ? "the game asked to quit" : "the game did not ask to quit"};
  }
  return {true, asked ? "the game asked to quit" : "no quit asked for"};
}

// The initialiser runs during static initialisation, which registers the steps without a call from
// elsewhere. Everything here has internal linkage, so no other file can refer to it; in a static
// library the linker could drop the whole object and the steps with it. The constant exists only
// to hold that initialiser.
[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("show", StepShow);
  Runner::AddStep("hide", StepHide);
  Runner::AddStep("shown", StepShown);
  Runner::AddStep("type_text", StepTypeText);
  Runner::AddStep("slide", StepSlide);
  Runner::AddStep("mixer", StepMixer);
  Runner::AddStep("graphics", StepGraphics);
  Runner::AddStep("controls", StepControls);
  Runner::AddStep("listener", StepListener);
  Runner::AddStep("quit_requested", StepQuitRequested);
  return true;
}();

}  // namespace
}  // namespace md
