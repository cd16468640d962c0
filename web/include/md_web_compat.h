#pragma once
// Force-included into every source of the browser build. Emscripten's libc++ (Debian's 3.1.6)
// is a step behind the desktop's; these fill the two holes the game runs into.

#ifdef __cplusplus
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <charconv>

namespace std {
// No floating-point from_chars yet. The game only parses plain decimal numbers from
// configuration, and the browser build runs in the "C" locale, so strtod gives the same answer.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const std::string text(first, last);
  if (text.empty() || text[0] == ' ' || text[0] == '+' || text[0] == '\t' || text[0] == '\n')
    return {first, errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - text.c_str()), errc::result_out_of_range};
  value = v;
  return {first + (end - text.c_str()), errc{}};
}
}  // namespace std
#endif
