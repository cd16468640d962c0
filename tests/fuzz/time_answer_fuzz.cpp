// The web time service's answer, read the way the daily-reward calendar reads it, and the
// claim times it keeps in the round-trip form.
#include "platform/date_time.h"
#include "results/WorldClock.h"
#include "tests/fuzz/fuzz_common.h"

#include <cstdlib>
#include <string_view>

namespace {

// A time read back from its own round-trip text is the same instant at the same offset.
void RoundTrips(const md::DateTime& t) {
  (void)t.ToCivil();
  (void)t.UnixSeconds();
  const auto again = md::ParseRoundTrip(md::FormatRoundTrip(t));
  if (!again || again->ticks != t.ticks || again->offset_minutes != t.offset_minutes) std::abort();
  (void)(t - md::DateTime::MinValue());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto answer = md::WorldClock::FromJson(text, &error)) {
    if (auto t = md::ParseExact(answer->currentDateTime, "yyyy-MM-dd'T'HH:mmzzz", &error)) RoundTrips(*t);
  }
  if (auto t = md::ParseRoundTrip(text)) RoundTrips(*t);
  return 0;
}
