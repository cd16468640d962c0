// What one game sets up (input, pictures, sounds, the mixer, graphics settings, content folders)
// belongs to its runtime: the next runtime in the same process starts from nothing.

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/input.h"
#include "platform/render/assets.h"
#include "platform/render/graphics.h"
#include "platform/render/sprites.h"
#include "platform/render/texture.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

namespace md {
namespace {

TEST(RuntimeState, ANewRuntimeStartsFromNothingTheLastOneSet) {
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
    ASSERT_TRUE(Input::GetKey(Key::kW));
    ASSERT_NE(Sprites::Find("Downloaded"), nullptr);
  }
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

}  // namespace
}  // namespace md
