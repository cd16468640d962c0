// What one game sets up (input, pictures, sounds, the mixer, graphics settings, content folders,
// the device clock, the HTTP client, the log journal) belongs to its runtime: the next runtime in
// the same process starts from nothing.

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render/assets.h"
#include "platform/render/graphics.h"
#include "platform/render/sprites.h"
#include "platform/render/texture.h"
#include "platform/runtime.h"
#include "platform/services/http.h"
#include "platform/wall_clock.h"
#include "platform/web.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace md {
namespace {

class NoHttp final : public HttpClient {
 public:
  uint64_t Send(HttpRequest, Callback) override { return ++sent; }
  void Poll() override {}
  size_t InFlight() const override { return 0; }
  void Cancel(uint64_t) override {}
  uint64_t sent = 0;
};

bool Journaled(std::string_view text) {
  for (const LogRecord& r : Log::Journal()) {
    if (r.text == text) return true;
  }
  return false;
}

TEST(RuntimeState, ANewRuntimeStartsFromNothingTheLastOneSet) {
  NoHttp http;
  {
    Runtime first;
    Input::SetKey(Key::kW, true);
    Input::BeginTouch(1, Vec2(10, 10));
    Input::SetGyroEnabled(true);
    Sprites::Register("Downloaded", Texture::FromImage("Downloaded", Image{}));
    Graphics::SetQualityLevel(2);
    Graphics::SetShadows(ShadowMode::kOff);
    Audio::Mixer().SetFloat("MusicVol", -30.0f);
    Audio::Mixer().SetPaused(true);
    Assets::SetRoot("/nowhere");
    AudioClips::SetRoot("/nowhere");
    WallClock::Get().Shift(TimeSpan::FromHours(48));
    Http::Bind(first, &http);
    Log::Warn("the first game's line");
    ASSERT_TRUE(Input::GetKey(Key::kW));
    ASSERT_NE(Sprites::Find("Downloaded"), nullptr);
    ASSERT_EQ(Http::Client(), &http);
    ASSERT_TRUE(Journaled("the first game's line"));
  }
  const DateTime before = WallClock::Get().Now();
  Log::Warn("logged while the second game starts");
  Runtime second;
  EXPECT_FALSE(Input::GetKey(Key::kW));
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GyroEnabled());
  EXPECT_EQ(Sprites::Find("Downloaded"), nullptr);
  EXPECT_EQ(Graphics::QualityLevel(), 1);
  EXPECT_EQ(Graphics::Shadows(), ShadowMode::kOn);
  float db = 1.0f;
  ASSERT_TRUE(Audio::Mixer().GetFloat("MusicVol", db));
  EXPECT_EQ(db, 0.0f);
  EXPECT_FALSE(Audio::Mixer().Paused());
  EXPECT_NE(Assets::Root(), "/nowhere");
  EXPECT_LT(std::abs((WallClock::Get().Now() - before).TotalSeconds()), 3600.0) << "the clock is not moved";
  EXPECT_EQ(Http::Client(), nullptr);
  auto www = Web::Get("http://127.0.0.1:9/");
  EXPECT_EQ(www->error(), "no network");
  EXPECT_EQ(http.sent, 0u);
  EXPECT_FALSE(Journaled("the first game's line"));
  EXPECT_TRUE(Journaled("logged while the second game starts"));
}

// Between games, reads see nothing pressed and writes go nowhere (no state is kept for later).
TEST(RuntimeState, InputWithoutARuntimeIsAtRestAndKeepsNothing) {
  ASSERT_EQ(Runtime::CurrentOrNull(), nullptr);
  Input::SetKey(Key::kSpace, true);
  EXPECT_FALSE(Input::BeginTouch(3, Vec2(1, 1)));
  EXPECT_FALSE(Input::GetKey(Key::kSpace));
  Runtime rt;
  EXPECT_FALSE(Input::GetKey(Key::kSpace));
}

// The last hooks of a runtime torn down while another one runs still reach its own services, and
// the other one stays the one game code talks to.
class ReadsPrefsWhenDestroyed : public Component {
 public:
  int* seen = nullptr;
  void OnDestroy() override { *seen = Prefs::GetInt("k"); }
};

TEST(RuntimeState, EachRuntimeReachesOnlyTheServicesBoundToIt) {
  MemoryPrefStore first_store, second_store;
  first_store.SetInt("k", 1);
  second_store.SetInt("k", 2);
  auto first = std::make_unique<Runtime>();
  Prefs::Bind(*first, &first_store);
  int seen_at_end = 0;
  first->CreateObject("Reader")->AddComponent<ReadsPrefsWhenDestroyed>()->seen = &seen_at_end;
  Runtime second;
  Prefs::Bind(second, &second_store);
  EXPECT_EQ(Prefs::GetInt("k"), 2);
  first->Frame(1.0 / 60);
  EXPECT_EQ(Prefs::GetInt("k"), 1);
  second.Frame(1.0 / 60);
  EXPECT_EQ(Prefs::GetInt("k"), 2);
  first.reset();
  EXPECT_EQ(seen_at_end, 1);
  EXPECT_EQ(Runtime::CurrentOrNull(), &second);
  EXPECT_EQ(Prefs::GetInt("k"), 2);
}

}  // namespace
}  // namespace md
