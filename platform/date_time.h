#pragma once
// Dates and times as the calendar keeps them: an instant (100 ns ticks since 1970-01-01 UTC)
// together with the UTC offset it is shown in. Two values compare by instant, so a change of
// time zone moves neither of them.
//
//   FormatRoundTrip  "2026-12-25T10:00:00.0000000+01:00" (7 fraction digits, offset)
//   ParseRoundTrip   reads that form back exactly; also "Z" and, without an offset, UTC
//   ParseExact       a custom pattern: yyyy MM dd HH mm ss f..fffffff zz zzz K, 'quoted' text,
//                    \c and any other character taken literally ("yyyy-MM-dd'T'HH:mmzzz")

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace md {

struct TimeSpan {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerHour = 3600 * kTicksPerSecond;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

  int64_t ticks = 0;

  static TimeSpan FromSeconds(double s);
  static TimeSpan FromHours(int64_t h) { return {h * kTicksPerHour}; }
  static TimeSpan FromDays(int64_t d) { return {d * kTicksPerDay}; }
  double TotalSeconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  double TotalHours() const { return static_cast<double>(ticks) / kTicksPerHour; }
  // Whole hours, towards zero.
  int64_t WholeHours() const { return ticks / kTicksPerHour; }

  friend TimeSpan operator+(TimeSpan a, TimeSpan b) { return {a.ticks + b.ticks}; }
  friend TimeSpan operator-(TimeSpan a, TimeSpan b) { return {a.ticks - b.ticks}; }
  friend auto operator<=>(TimeSpan, TimeSpan) = default;
};

struct DateTime {
  int64_t ticks = 0;          // the instant, since 1970-01-01 00:00 UTC
  int offset_minutes = 0;     // the offset its wall-clock reading is given in

  // The wall-clock reading at the offset.
  struct Civil {
    int year, month, day, hour, minute, second;
    int64_t fraction;  // ticks within the second
  };

  // 0001-01-01T00:00:00 UTC: the value of "no claim yet".
  static DateTime MinValue();
  static DateTime FromCivil(const Civil& c, int offset_minutes);
  Civil ToCivil() const;
  // The same instant read at another offset.
  DateTime At(int offset_minutes) const { return {ticks, offset_minutes}; }
  int64_t UnixSeconds() const;

  friend DateTime operator+(DateTime t, TimeSpan s) { return {t.ticks + s.ticks, t.offset_minutes}; }
  friend DateTime operator-(DateTime t, TimeSpan s) { return {t.ticks - s.ticks, t.offset_minutes}; }
  friend TimeSpan operator-(DateTime a, DateTime b) { return {a.ticks - b.ticks}; }
  friend bool operator==(DateTime a, DateTime b) { return a.ticks == b.ticks; }
  friend auto operator<=>(DateTime a, DateTime b) { return a.ticks <=> b.ticks; }
};

std::string FormatRoundTrip(const DateTime& t);
std::optional<DateTime> ParseRoundTrip(std::string_view text);
// nullopt with the reason in `error` when the text does not match the pattern.
std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern,
                                   std::string* error = nullptr);

// Layouts and the runner see date-times in the round-trip form, spans as seconds.
template <>
struct FieldCodec<DateTime> {
  static void Read(DateTime& out, const Json& j, FieldContext& ctx);
  static Json Write(const DateTime& v) { return FormatRoundTrip(v); }
};
template <>
struct FieldCodec<TimeSpan> {
  static void Read(TimeSpan& out, const Json& j, FieldContext& ctx);
  static Json Write(const TimeSpan& v) { return v.TotalSeconds(); }
};

}  // namespace md
