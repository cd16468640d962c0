#pragma once
// Writing a whole small file safely: into a temporary file beside it, flushed, then renamed over
// the old one, so a reader finds either the old or the new content, never half of one.

#include <filesystem>
#include <string>
#include <string_view>

namespace md {

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         std::string* error = nullptr);
// The whole file; false when missing or unreadable.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);

}  // namespace md
