#include "platform/web/web_device.h"

#include "platform/log.h"

#include <emscripten.h>

namespace md::web {
namespace {

EM_JS(int, md_online, (), { return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0; });

// A browser refuses (and complains on its console) before the player has touched the page.
EM_JS(int, md_vibrate, (int ms), {
  try {
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return 0;
    return navigator.vibrate && navigator.vibrate(ms) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});

// The wake lock is asked for and let go asynchronously; a refusal (no support, page hidden) only
// means the screen may dim as it would anyway.
EM_JS(void, md_wake_lock, (int on), {
  if (!navigator.wakeLock) return;
  if (on) {
    if (Module.mdWakeLock) return;
    navigator.wakeLock.request("screen").then(function(lock) { Module.mdWakeLock = lock; }, function() {});
  } else if (Module.mdWakeLock) {
    Module.mdWakeLock.release().catch(function() {});
    Module.mdWakeLock = null;
  }
});

EM_JS(void, md_cursor, (int visible), {
  if (Module.canvas) Module.canvas.style.cursor = visible ? "" : "none";
});

EM_JS(void, md_pointer_lock, (int locked), {
  try {
    if (locked && Module.canvas && Module.canvas.requestPointerLock) Module.canvas.requestPointerLock();
    else if (!locked && document.exitPointerLock && document.pointerLockElement) document.exitPointerLock();
  } catch (e) {
  }
});

// A new tab that cannot reach back into the game's page. False when the browser blocked it.
EM_JS(int, md_open_tab, (const char* url_ptr), {
  const tab = window.open(UTF8ToString(url_ptr), "_blank");
  if (!tab) return 0;
  try {
    tab.opener = null;
  } catch (e) {
  }
  return 1;
});

}  // namespace

bool WebDevice::InternetReachable() const { return md_online() != 0; }

void WebDevice::Vibrate() {
  if (!md_vibrate(400)) Log::Debug("Device: vibrate (not on this browser)");
}

void WebDevice::SetSleepTimeout(SleepTimeout timeout) { md_wake_lock(timeout == SleepTimeout::kNever ? 1 : 0); }

void WebDevice::SetCursorVisible(bool visible) { md_cursor(visible ? 1 : 0); }

void WebDevice::SetCursorLocked(bool locked) { md_pointer_lock(locked ? 1 : 0); }

bool WebDevice::Launch(const std::string& url) {
  opened_.push_back(url);
  if (!md_open_tab(url.c_str())) {
    Log::Warn("Device: the browser did not open a tab for {}", url);
    return false;
  }
  Log::Info("Device: opened {} in a new tab", url);
  return true;
}

}  // namespace md::web
