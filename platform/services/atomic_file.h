#pragma once
// Writing a whole small file safely: into a temporary file beside it, flushed, then renamed over
// the old one, so a reader finds either the old or the new content, never half of one.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace md {

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error = nullptr);
// Files the game keeps for itself are small; anything larger is not one of them.
inline constexpr std::size_t kMaxKeptFileBytes = 16u << 20;

// The whole file; false when missing, unreadable, not a regular file or larger than max_bytes
// (those two are logged).
bool ReadWholeFile(const std::filesystem::path& file, std::string& out,
                   std::size_t max_bytes = kMaxKeptFileBytes);

}  // namespace md
