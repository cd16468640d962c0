#pragma once
// The automation runner: plays a scenario script against a headless game at a fixed frame step
// and reports, as one JSON object, how every step went.
//
// Script: {"steps": [step, ...]}. A step is an object whose first recognised key names it:
//   {"wait": 3.5}                     real seconds of frames
//   {"frames": 10}
//   {"tap": "Canvas/Panel/Accept"}    an object path from the scene root, or a unique name
//   {"back": true}                    the back key, for one frame
//   {"network": false}                internet reachability
//   {"set_pref": {"int": {"UnLockLevel": 7}, "float": {"Sound": -20}, "string": {"R": "Single"}}}
//   {"until": COND, "timeout": 10}    frames until COND holds; fails after `timeout` seconds (default 10)
//   {"expect": COND}
//   {"press": "GameOver.NoThanksDoubleReward", "arg": 3}   taps the one visible, interactable
//                                     button bound to that operation (with that argument)
//   {"call": "OnRewardedComplete.GiveReward", "arg": ...}  calls it on the live component;
//                                     "args": [a, b, ...] for an operation taking several
// COND is one of {"scene": name}, {"text": visible text}, {"pref": key, "equals": value},
// {"field": "Class.field", "equals": value} (with "on": PATH, the component on that object), or
// one that a step file adds (app/inspect_steps.cpp: transforms, objects, buttons, device, voices).
// Comparisons (pref, field and the conditions that read a value): "equals", "at_least" (>=),
// "at_most" (<=), "contains" (a part of a text, an element of a list); several must all hold.
// Steps run in order. A failing "expect" or "expect_not" is recorded and the run goes on (the
// run fails); any other failing step ends the run and the rest are reported as not run.
// Later work adds steps through AddStep(); the keys above never change meaning.

#include "app/game.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace md {

struct FieldInfo;

struct StepResult {
  bool ok = true;
  std::string message;
};

class Runner {
 public:
  using Json = nlohmann::json;
  using StepFn = std::function<StepResult(Runner&, const Json& step)>;

  explicit Runner(Game& game);

  // Adds (or replaces) the step named `key`.
  static void AddStep(const std::string& key, StepFn fn);

  // Runs the script text; the report is returned whatever happens (keys in documented order).
  nlohmann::ordered_json Run(const std::string& script_text);
  // The report as printed: bytes that are not UTF-8 (a log line or a value from a damaged file)
  // become U+FFFD instead of ending the run with an exception.
  static std::string Print(const nlohmann::ordered_json& report);

  // Helpers for step implementations.
  Game& game() { return game_; }
  void AdvanceFrame();
  // Who runs a frame of `dt` seconds: the window run polls its events, steps the game, draws
  // and swaps; without one the game steps alone (headless).
  void SetFrameDriver(std::function<void(double dt)> driver) { frame_driver_ = std::move(driver); }
  bool HasFrameDriver() const { return static_cast<bool>(frame_driver_); }
  // Told when the "quit" and "restart" steps have stopped the game (and started a new one): a
  // window run points its drawing and input at the new runtime, or lets go of the old one.
  void SetGameChanged(std::function<void()> hook) { game_changed_ = std::move(hook); }
  void GameChanged() {
    if (game_changed_) game_changed_();
  }
  // Who takes the screenshot step's picture in a window run: the window's own frame, written to
  // the path. Unset (headless), the step draws into an offscreen context of its own.
  using PictureTaker = std::function<StepResult(const std::string& path)>;
  void SetPictureTaker(PictureTaker taker) { picture_taker_ = std::move(taker); }
  const PictureTaker& picture_taker() const { return picture_taker_; }
  // Runs frames until `condition` holds; false after `timeout` seconds of frames.
  bool RunUntil(const std::function<bool()>& condition, double timeout);
  // Evaluates a condition object; `why` tells what was found instead.
  bool Check(const Json& cond, std::string* why);
  // Conditions that step files add: `key` present in a condition object selects `fn`.
  using CondFn = std::function<bool(Runner&, const Json& cond, std::string* why)>;
  static void AddCondition(const std::string& key, CondFn fn);
  // Applies the comparisons of `cond` to `actual`; a "bad condition" message when it has none.
  static bool Compare(const Json& actual, const Json& cond, std::string* why);
  // The component and registered field named by spec["field"] (or spec["set_field"]), on the
  // object spec["on"] when given, else the one live component of that class.
  Component* FindField(const Json& spec, std::string* why, const FieldInfo** field);

 private:
  static std::map<std::string, StepFn>& Steps();
  static std::map<std::string, CondFn>& Conditions();
  nlohmann::ordered_json Report(bool passed, const nlohmann::ordered_json& steps) const;

  Game& game_;
  std::function<void(double)> frame_driver_;
  std::function<void()> game_changed_;
  PictureTaker picture_taker_;
};

}  // namespace md
