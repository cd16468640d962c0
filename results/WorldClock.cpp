/*
 * Parses the time service's JSON answer, insisting on currentDateTime and tolerating gaps in the
 * rest. The caller must pass a valid error pointer, since failures write through it.
 */
#include "results/WorldClock.h"

#include <nlohmann/json.hpp>

namespace md {

std::optional<WorldClock> WorldClock::FromJson(std::string_view text, std::string* error) {
  // With exceptions turned off, malformed text yields a discarded value, which the next test
  // catches.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    *error = "the answer is not a JSON object";
    return std::nullopt;
  }
  // A value that is neither text nor null is kept as its JSON text, so the number 359 becomes
  // "359".
  auto text_of = [&j](const char* name) {
    const auto it = j.find(name);
    if (it == j.end() || it->is_null()) return std::string();
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  const auto when = j.find("currentDateTime");
  if (when == j.end() || !when->is_string()) {
    *error = "the answer has no currentDateTime text";
    return std::nullopt;
  }
  WorldClock w;
  w.currentDateTime = when->get<std::string>();
  w.utcOffset = text_of("utcOffset");
  w.dayOfTheWeek = text_of("dayOfTheWeek");
  w.timeZoneName = text_of("timeZoneName");
  if (const auto it = j.find("currentFileTime"); it != j.end() && it->is_number()) {
    w.currentFileTime = it->get<double>();
  }
  w.ordinalDate = text_of("ordinalDate");
  w.serviceResponse = text_of("serviceResponse");
  return w;
}

}  // namespace md
