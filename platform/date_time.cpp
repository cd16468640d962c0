/*
 * Turns ticks with an offset into calendar fields and back, and reads and writes them as text.
 * Both parsers move one position through the text with Digits and Offset, collect a Civil, check
 * it with Valid and only then call FromCivil, which does no checking itself. Formatting takes the
 * opposite path through ToCivil. The codecs at the end build on ParseRoundTrip and FromSeconds.
 */
#include "platform/date_time.h"

#include "platform/log.h"  // fmt

#include <cmath>
#include <cstdio>

namespace md {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last, so no month's start depends on
  // it. 1970-01-01 becomes day 306 of year 1969, which is 719468 days into the count, and the
  // final subtraction makes that 0.
  y -= m <= 2;
  // Division truncates towards zero, so a negative year is shifted by 399 first: -1 gives era -1
  // and yoe 399, not a negative yoe.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. Without this the last day of an era, 146096,
  // would give year 400; with it, 145999 / 365 is 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February are mp 10 and 11 of a year that began in March, so they belong to the
  // next calendar year.
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Rounds down where plain division rounds towards zero: -1 over 86400 gives -1, so the second
// before 1970 falls on the day before, with 86399 left over.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, size_t n, int64_t& out) {
  if (pos + n > s.size()) return false;
  int64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Position and output change only once all digits are read, so a failed field leaves pos at its
  // start, the place ParseExact names in its message.
  pos += n;
  out = v;
  return true;
}

// "+hh:mm", "+hh" (colon optional) or, with `allow_z`, "Z".
bool Offset(std::string_view s, size_t& pos, bool with_minutes, bool allow_z, int& minutes) {
  if (allow_z && pos < s.size() && s[pos] == 'Z') {
    ++pos;
    minutes = 0;
    return true;
  }
  if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return false;
  const int sign = s[pos] == '-' ? -1 : 1;
  ++pos;
  int64_t h = 0, m = 0;
  if (!Digits(s, pos, 2, h) || h > 14) return false;
  if (with_minutes) {
    if (pos < s.size() && s[pos] == ':') ++pos;
    if (!Digits(s, pos, 2, m) || m > 59) return false;
  }
  // The sign covers hours and minutes together: "-05:30" gives -330.
  minutes = sign * static_cast<int>(h * 60 + m);
  return true;
}

// The month is tested before the day because DaysInMonth uses it as a table index. The fraction is
// not tested: both parsers read at most seven digits, which stays below one second.
bool Valid(const DateTime::Civil& c) {
  return c.year >= 1 && c.year <= 9999 && c.month >= 1 && c.month <= 12 && c.day >= 1 &&
         c.day <= DaysInMonth(c.year, c.month) && c.hour >= 0 && c.hour <= 23 && c.minute >= 0 &&
         c.minute <= 59 && c.second >= 0 && c.second <= 59;
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double s) {
  return {static_cast<int64_t>(std::llround(s * static_cast<double>(kTicksPerSecond)))};
}

DateTime DateTime::MinValue() { return FromCivil({1, 1, 1, 0, 0, 0, 0}, 0); }

DateTime DateTime::FromCivil(const Civil& c, int offset_minutes) {
  const int64_t days = DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day));
  const int64_t local_seconds = days * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
  // Local time runs ahead of UTC by the offset, so the offset is taken off: 10:00 at +60 is stored
  // as 09:00 UTC.
  const int64_t utc_seconds = local_seconds - int64_t{offset_minutes} * 60;
  return {utc_seconds * TimeSpan::kTicksPerSecond + c.fraction, offset_minutes};
}

DateTime::Civil DateTime::ToCivil() const {
  const int64_t local = ticks + int64_t{offset_minutes} * 60 * TimeSpan::kTicksPerSecond;
  // Floored so that the fraction stays within 0 to 9,999,999 before 1970 too: one tick earlier is
  // second -1, fraction 9,999,999.
  const int64_t seconds = FloorDiv(local, TimeSpan::kTicksPerSecond);
  const int64_t fraction = local - seconds * TimeSpan::kTicksPerSecond;
  const int64_t days = FloorDiv(seconds, 86400);
  const int64_t in_day = seconds - days * 86400;
  Civil c{};
  CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(in_day / 3600);
  c.minute = static_cast<int>(in_day / 60 % 60);
  c.second = static_cast<int>(in_day % 60);
  c.fraction = fraction;
  return c;
}

int64_t DateTime::UnixSeconds() const { return FloorDiv(ticks, TimeSpan::kTicksPerSecond); }

std::string FormatRoundTrip(const DateTime& t) {
  const DateTime::Civil c = t.ToCivil();
  // The sign is printed separately, so the parts must not be negative: -330 splits into 5 and 30,
  // and -30 still shows as "-00:30".
  const int off = std::abs(t.offset_minutes);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02d:%02d", c.year, c.month,
                c.day, c.hour, c.minute, c.second, static_cast<long long>(c.fraction),
                t.offset_minutes < 0 ? '-' : '+', off / 60, off % 60);
  return buf;
}

std::optional<DateTime> ParseRoundTrip(std::string_view s) {
  size_t pos = 0;
  int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  auto sep = [&](char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  if (!Digits(s, pos, 4, y) || !sep('-') || !Digits(s, pos, 2, mo) || !sep('-') ||
      !Digits(s, pos, 2, d) || !sep('T') || !Digits(s, pos, 2, h) || !sep(':') ||
      !Digits(s, pos, 2, mi) || !sep(':') || !Digits(s, pos, 2, se)) {
    return std::nullopt;
  }
  int64_t fraction = 0;
  if (sep('.')) {
    size_t digits = 0;
    // An eighth digit is left unread and then refused as an offset, so finer precision fails
    // rather than being cut off.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && digits < 7) {
      fraction = fraction * 10 + (s[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    // Scales a short fraction to ticks: ".5" reads 5 and becomes 5,000,000.
    for (size_t i = digits; i < 7; ++i) fraction *= 10;
  }
  int offset = 0;
  if (pos < s.size() && !Offset(s, pos, true, true, offset)) return std::nullopt;
  if (pos != s.size()) return std::nullopt;
  const DateTime::Civil c{static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d),
                          static_cast<int>(h), static_cast<int>(mi), static_cast<int>(se), fraction};
  if (!Valid(c)) return std::nullopt;
  return DateTime::FromCivil(c, offset);
}

std::optional<DateTime> ParseExact(std::string_view s, std::string_view pattern, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DateTime> {
    if (error) *error = fmt::format("\"{}\" does not match \"{}\": {}", s, pattern, why);
    return std::nullopt;
  };
  // Fields the pattern does not name keep these values, so a pattern of time alone gives a date of
  // 0001-01-01.
  DateTime::Civil c{1, 1, 1, 0, 0, 0, 0};
  int offset = 0;
  size_t pos = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    const char p = pattern[i];
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == p) ++run;
    int64_t v = 0;
    auto field = [&](size_t n, int& out, const char* what) {
      if (!Digits(s, pos, n, v)) return false;
      out = static_cast<int>(v);
      (void)what;
      return true;
    };
    if (p == 'y' && run == 4) {
      if (!field(4, c.year, "year")) return fail("a four-digit year expected at " + std::to_string(pos));
    } else if (p == 'M' && run == 2) {
      if (!field(2, c.month, "month")) return fail("a two-digit month expected at " + std::to_string(pos));
    } else if (p == 'd' && run == 2) {
      if (!field(2, c.day, "day")) return fail("a two-digit day expected at " + std::to_string(pos));
    } else if (p == 'H' && run == 2) {
      if (!field(2, c.hour, "hour")) return fail("a two-digit hour expected at " + std::to_string(pos));
    } else if (p == 'm' && run == 2) {
      if (!field(2, c.minute, "minute")) return fail("two-digit minutes expected at " + std::to_string(pos));
    } else if (p == 's' && run == 2) {
      if (!field(2, c.second, "second")) return fail("two-digit seconds expected at " + std::to_string(pos));
    } else if (p == 'f' && run <= 7) {
      if (!Digits(s, pos, run, v)) return fail("fraction digits expected at " + std::to_string(pos));
      for (size_t k = run; k < 7; ++k) v *= 10;
      c.fraction = v;
    } else if (p == 'z' && (run == 2 || run == 3)) {
      // Two letters read hours only, three also need minutes. "Z" is refused here, while K takes
      // it, or nothing at all.
      if (!Offset(s, pos, run == 3, false, offset)) return fail("an offset expected at " + std::to_string(pos));
    } else if (p == 'K' && run == 1) {
      if (pos < s.size() && !Offset(s, pos, true, true, offset)) return fail("an offset expected");
    } else if (p == '\'' || p == '"') {
      const size_t end = pattern.find(p, i + 1);
      if (end == std::string_view::npos) return fail("the pattern has an unclosed quote");
      const std::string_view literal = pattern.substr(i + 1, end - i - 1);
      // pos never passes the end of the text, so substr cannot throw; a text that is too short
      // just compares unequal.
      if (s.substr(pos, literal.size()) != literal) return fail(fmt::format("\"{}\" expected", literal));
      pos += literal.size();
      i = end + 1;
      continue;
    } else if (p == '\\' && i + 1 < pattern.size()) {
      if (pos >= s.size() || s[pos] != pattern[i + 1]) return fail(fmt::format("'{}' expected", pattern[i + 1]));
      ++pos;
      i += 2;
      continue;
    } else if (std::string_view("yMdHmsfzK").find(p) != std::string_view::npos) {
      // A field letter with an unsupported length, such as "yy" or "MMM", is an error and is not
      // matched as literal text, while letters outside this list are.
      return fail(fmt::format("the pattern's \"{}\" is not supported", std::string(run, p)));
    } else {
      for (size_t k = 0; k < run; ++k, ++pos) {
        if (pos >= s.size() || s[pos] != p) return fail(fmt::format("'{}' expected at {}", p, pos));
      }
    }
    i += run;
  }
  if (pos != s.size()) return fail("unexpected text after position " + std::to_string(pos));
  if (!Valid(c)) return fail("not a calendar date and time");
  return DateTime::FromCivil(c, offset);
}

// A failed read leaves `out` as it was.
void FieldCodec<DateTime>::Read(DateTime& out, const Json& j, FieldContext& ctx) {
  if (!j.is_string()) {
    ctx.Fail("expected a date-time text");
    return;
  }
  if (auto t = ParseRoundTrip(j.get<std::string>())) out = *t;
  else ctx.Fail("not an ISO 8601 date-time: " + j.dump());
}

void FieldCodec<TimeSpan>::Read(TimeSpan& out, const Json& j, FieldContext& ctx) {
  if (j.is_number()) out = TimeSpan::FromSeconds(j.get<double>());
  else ctx.Fail("expected a number of seconds");
}

}  // namespace md
