#pragma once
// The web time service's answer, member by member. The calendar reads only currentDateTime.
//   {"currentDateTime": "2026-12-25T10:00+01:00", "utcOffset": "01:00:00",
//    "dayOfTheWeek": "Friday", "timeZoneName": "W. Europe Standard Time",
//    "currentFileTime": 134112600000000000, "ordinalDate": "2026-359", "serviceResponse": null}

#include <optional>
#include <string>
#include <string_view>

namespace md {

struct WorldClock {
  std::string currentDateTime;
  std::string utcOffset;
  std::string dayOfTheWeek;
  std::string timeZoneName;
  double currentFileTime = 0.0;
  std::string ordinalDate;
  std::string serviceResponse;

  // nullopt with the reason when the text is not a JSON object with a currentDateTime text.
  // Members that are missing or null keep their defaults.
  static std::optional<WorldClock> FromJson(std::string_view text, std::string* error);
};

}  // namespace md
