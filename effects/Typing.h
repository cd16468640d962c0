#pragma once
// Typewriter on demand: Typer(message, delay) types a message into the object's text, one
// character per `typingDelay`, after `startdelay` seconds of game time.

#include "platform/registry.h"
#include "platform/routine.h"

#include <string>
#include <utility>
#include <vector>

namespace md {
namespace ui { class Text; }

class Typing : public Component {
 public:
  static void Describe(ClassBuilder<Typing>& c);

  std::string message = "Hello World";
  ui::Text* textComp = nullptr;
  float startdelay = 2.0f;
  float typingDelay = 0.001f;

  void OnCreate() override;
  void Typer(std::string msg, float startTime);
  // Typer with the start delay as set: a binding (a button, an animation event) passes one text.
  void TypeMessage(std::string msg) { Typer(std::move(msg), startdelay); }
  void TypeOff();
  void clearText();

 private:
  Routine TypeIn();
  Routine TypeOffRoutine();
  Routine ClearTextRoutine();
  void Show(size_t n);
  void Translate();
  std::string shown_;  // the message as the player reads it

  std::vector<uint64_t> clear_routines_;
};

}  // namespace md
