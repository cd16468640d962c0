// Dates and times as the daily-reward calendar stores and reads them: the round-trip form, the
// service's custom pattern, and instants that do not care about the zone they are written in.

#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace md {
namespace {

TEST(DateTime, RoundTripFormIsReadBackExactly) {
  // The texts cover all seven fraction digits, a negative offset with half an hour, a leap day and
  // the earliest date.
  const char* texts[] = {"2026-12-25T10:00:30.1234567+01:00", "2026-12-25T10:00:30.0000000-05:30",
                         "2024-02-29T23:59:59.9999999+00:00", "0001-01-01T00:00:00.0000000+00:00"};
  for (const char* text : texts) {
    const auto t = ParseRoundTrip(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(FormatRoundTrip(*t), text);
  }
  // Short input is written out in full: Z becomes +00:00 and the missing fraction becomes seven
  // zeros.
  EXPECT_EQ(FormatRoundTrip(*ParseRoundTrip("2026-12-25T10:00:30Z")), "2026-12-25T10:00:30.0000000+00:00");
  EXPECT_EQ(DateTime::MinValue(), *ParseRoundTrip("0001-01-01T00:00:00Z"));
}

TEST(DateTime, RoundTripRefusesWhatIsNotADateTime) {
  // 2026 is not a leap year, so its 29 February is refused. Hour 24, a dot without digits and a
  // one-digit offset hour are refused too.
  const char* bad[] = {"", "yesterday", "2026-12-25", "2026-13-01T00:00:00Z", "2026-02-29T00:00:00Z",
                       "2026-12-25T24:00:00Z", "2026-12-25T10:00:30.+01:00", "2026-12-25T10:00:30+1:00",
                       "2026-12-25T10:00:30Z trailing"};
  for (const char* text : bad) EXPECT_FALSE(ParseRoundTrip(text)) << text;
}

TEST(DateTime, OffsetsNameTheSameInstant) {
  const auto a = *ParseRoundTrip("2026-12-25T10:00:00+01:00");
  const auto b = *ParseRoundTrip("2026-12-25T04:00:00-05:00");
  // Both are 09:00 UTC, and equality compares the instant, not the written hour or offset.
  EXPECT_EQ(a, b);
  EXPECT_EQ((a - b).ticks, 0);
  // The offset is in minutes: -300 is five hours behind UTC, so 09:00 UTC reads as hour 4.
  EXPECT_EQ(a.At(-300).ToCivil().hour, 4);
  EXPECT_EQ(FormatRoundTrip(a.At(-300)), "2026-12-25T04:00:00.0000000-05:00");
}

TEST(DateTime, ServicePatternReadsMinutesAndTheOffset) {
  constexpr const char* kPattern = "yyyy-MM-dd'T'HH:mmzzz";
  std::string why;
  const auto t = ParseExact("2026-12-25T10:07+01:00", kPattern, &why);
  ASSERT_TRUE(t) << why;
  // 10:07 less the 60 minutes of offset is 09:07 UTC; the offset itself is kept beside the
  // instant.
  EXPECT_EQ(*t, *ParseRoundTrip("2026-12-25T09:07:00Z"));
  EXPECT_EQ(t->offset_minutes, 60);

  const char* bad[] = {"2026-12-25T10:07:00+01:00", "2026-12-25T10:07", "2026-12-25 10:07+01:00",
                       "2026-02-30T10:07+01:00", "25/12/2026 10:07:00"};
  for (const char* text : bad) {
    EXPECT_FALSE(ParseExact(text, kPattern, &why)) << text;
    EXPECT_NE(why.find(kPattern), std::string::npos) << why;
  }
}

TEST(DateTime, SpansCountWholeHoursTowardsZero) {
  // -5399 seconds is just under an hour and a half, so cutting towards zero gives -1 where
  // rounding down would give -2.
  EXPECT_EQ(TimeSpan::FromSeconds(-5399).WholeHours(), -1);
  EXPECT_EQ(TimeSpan::FromSeconds(86399.9).WholeHours(), 23);
  EXPECT_EQ(TimeSpan::FromDays(1), TimeSpan::FromHours(24));
}

}  // namespace
}  // namespace md
