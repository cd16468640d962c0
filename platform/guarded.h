#pragma once
// Runs a component hook so that an exception stays inside it: logged with the component, its
// object and the hook, never crossing into the frame loop or another component.

#include "platform/log.h"
#include "platform/object.h"

#include <exception>

namespace md::detail {

template <typename F>
void Guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{} on \"{}\" threw in {}: {}", c.TypeName(), c.game_object().Path(), hook, e.what());
  } catch (...) {
    Log::Error("{} on \"{}\" threw in {}", c.TypeName(), c.game_object().Path(), hook);
  }
}

}  // namespace md::detail
