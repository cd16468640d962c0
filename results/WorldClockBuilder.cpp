/*
 * Fetches the network time once and keeps it running against the runtime's real time.
 * InitializeWorldClock loops over request, JSON check and pattern parse, then hands the result to
 * Mirror, which stores the time together with the moment it was set; CurrentDate adds what has
 * elapsed since. All of it is static state, so currentState tells callers how far the shared
 * request has got.
 */
#include "results/WorldClockBuilder.h"

#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/services/http.h"
#include "platform/wall_clock.h"

#include <memory>

namespace md {
namespace {

// The routine awaits this object while the HTTP callback fills it; the callback holds a shared
// pointer, so a late answer still has somewhere to land after the routine is gone.
struct HttpWait final : AsyncOperation {
  bool done = false;
  HttpResponse response;
  bool IsDone() const override { return done; }
};

// Ends the request and gives the state back when the routine is dropped halfway (its object
// hidden or destroyed), so the next calendar asks again instead of waiting for ever.
struct RequestGuard {
  uint64_t id = 0;
  bool settled = false;
  ~RequestGuard() {
    if (settled) return;
    if (id != 0 && Http::Client()) Http::Client()->Cancel(id);
    WorldClockBuilder::currentState = WorldClockBuilder::State::NotInitialized;
  }
};

// Separates a request that got no answer from one the server answered with an unsuccessful status.
std::string FailureText(const HttpResponse& r) {
  if (!r.ok) return r.error.empty() ? std::string("no answer") : r.error;
  return "HTTP status " + std::to_string(r.status);
}

double RealNow() {
  const Runtime* rt = Runtime::CurrentOrNull();
  return rt ? rt->time().realtime : 0.0;
}

}  // namespace

// Set to 10:00:00 at real time 100, this returns 10:01:00 at real time 160.
DateTime WorldClockBuilder::CurrentDate() {
  return worldClockDate + TimeSpan::FromSeconds(RealNow() - set_at_);
}

// Both values must change together: a new date with the old set_at_ would count the elapsed time
// twice.
void WorldClockBuilder::Mirror(DateTime t) {
  worldClockDate = t;
  set_at_ = RealNow();
}

void WorldClockBuilder::Reset() {
  errorMessage.clear();
  connectrionRetries = 0;
  instance.reset();
  worldClockDate = {};
  set_at_ = 0.0;
  currentState = State::NotInitialized;
}

// The failure count outlives the call: with maxRetries 3 and two failures already counted, only
// one more attempt is made.
Routine WorldClockBuilder::InitializeWorldClock(std::string worldClockUrl, int maxRetries,
                                                std::string worldClockFMT) {
  currentState = State::Initializing;
  RequestGuard guard;
  std::optional<WorldClock> answer;
  std::optional<DateTime> parsed;
  while (connectrionRetries < maxRetries) {
    auto wait = std::make_shared<HttpWait>();
    HttpClient* client = Http::Client();
    if (client) {
      HttpRequest request;
      request.url = worldClockUrl;
      request.headers = {"Accept: application/json"};
      request.max_response_bytes = 64 * 1024;
      guard.id = client->Send(std::move(request), [wait](const HttpResponse& r) {
        wait->response = r;
        wait->done = true;
      });
      co_await wait;
      // The request is finished, so the guard has nothing left to cancel.
      guard.id = 0;
    } else {
      wait->response.error = "this run has no HTTP client";
    }
    std::string why;
    if (!wait->response.Success()) {
      why = FailureText(wait->response);
    } else if ((answer = WorldClock::FromJson(wait->response.body, &why))) {
      parsed = ParseExact(answer->currentDateTime, worldClockFMT, &why);
      if (parsed) break;
    }
    ++connectrionRetries;
    errorMessage = why;
    Log::Warn("Error Loading World Clock. Retrying connection {}", connectrionRetries);
  }
  // From here the routine sets the final state itself, and the guard must not put it back to
  // NotInitialized.
  guard.settled = true;
  if (!parsed) {
    // Reached with no message when the loop never ran, for example with maxRetries 0.
    if (errorMessage.empty()) errorMessage = "no attempts left in this run";
    Log::Error("Error Loading World Clock:{}", errorMessage);
    currentState = State::FailedToInitialize;
    co_return;
  }
  instance = answer;
  // The service gives minutes; the seconds come from the device, and the reading is the
  // device's local time.
  const DateTime device = WallClock::Get().Now();
  // An answer of 10:00 read while the device shows 37 seconds becomes 10:00:37, carrying the
  // device's offset.
  Mirror(parsed->At(device.offset_minutes) + TimeSpan::FromSeconds(device.ToCivil().second));
  const DateTime::Civil c = worldClockDate.ToCivil();
  Log::Info("World Clock Time: {:04}/{:02}/{:02} {:02}:{:02}:{:02}", c.year, c.month, c.day, c.hour,
            c.minute, c.second);
  currentState = State::Initialized;
}

}  // namespace md
