#pragma once
// Where the game keeps what it saves on this device (preferences, the promotion cache).

#include <filesystem>
#include <string_view>

namespace md {

// $XDG_DATA_HOME/<app id>, or ~/.local/share/<app id> when XDG_DATA_HOME is unset, empty or
// relative (the XDG rules say a relative value is to be ignored). The folder is not created here.
std::filesystem::path DefaultDataDir(std::string_view app_id);

}  // namespace md
