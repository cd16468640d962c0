/*
 * Plays a local video against its own clock: each update adds the frame's delta to time_, then
 * pictures are decoded until one is not due yet, and the due ones are swapped into a texture that
 * Sprites knows by name. One picture decoded ahead may wait between frames. Play opens the file
 * and starts the sound, which the mixer then runs as a voice. Restart, StartSound and Advance use
 * file_ unchecked, so Prepare must have succeeded before them.
 */
#include "platform/video/video_player.h"

#include "platform/audio/mixer.h"
#include "platform/log.h"
#include "platform/render/sprites.h"
#include "platform/runtime.h"
#include "platform/video/video_file.h"

#include <algorithm>
#include <atomic>

namespace md {
namespace {
// At most this many pictures are decoded in one frame to catch up; beyond, the clock waits.
constexpr int kMaxDecodesPerFrame = 4;
}  // namespace

void VideoPlayer::Describe(ClassBuilder<VideoPlayer>& c) {
  c.Field("url", &VideoPlayer::url);
  c.Field("isLooping", &VideoPlayer::isLooping);
  c.Field("playOnAwake", &VideoPlayer::playOnAwake);
  c.Field("volume", &VideoPlayer::volume);
  c.Field("mute", &VideoPlayer::mute);
  c.Field("playsOverHold", &VideoPlayer::playsOverHold);
  c.Op("Play", &VideoPlayer::Play);
  c.Op("Stop", &VideoPlayer::Stop);
  c.Op("Pause", &VideoPlayer::Pause);
}

VideoPlayer::VideoPlayer() {
  // The counter is shared by all players, so each registers its texture under a name of its own.
  static std::atomic<uint64_t> next{1};
  texture_name_ = "video:" + std::to_string(next++);
  Image blank;
  blank.width = blank.height = 2;
  // 2 x 2 pixels of 4 bytes: transparent until the first picture is shown.
  blank.rgba.assign(16, 0);
  texture_ = Texture::FromImage(texture_name_, std::move(blank));
  texture_->mipmaps = false;
  texture_->wrap = TextureWrap::kClamp;
  Sprites::Register(texture_name_, texture_);
}

VideoPlayer::~VideoPlayer() {
  StopSound();
  Sprites::Unregister(texture_name_);
}

int VideoPlayer::width() const { return texture_->width(); }
int VideoPlayer::height() const { return texture_->height(); }

void VideoPlayer::OnStart() {
  if (playOnAwake && !url.empty()) Play();
}

bool VideoPlayer::Prepare() {
  // The same url keeps the open file and its position, which lets Play continue after Pause.
  if (file_ && prepared_url_ == url) return true;
  StopSound();
  sound_.reset();
  awaiting_sound_ = false;
  file_.reset();
  std::string why;
  file_ = VideoFile::Open(url, &why);
  if (!file_) {
    error_ = why;
    Log::Error("VideoPlayer: cannot play {}: {}", url, why);
    frame_count_ = 0;
    return false;
  }
  error_.clear();
  prepared_url_ = url;
  // A negative count becomes 0 here; cast directly to unsigned it would turn into a huge number.
  frame_count_ = static_cast<uint64_t>(std::max<int64_t>(0, file_->frame_count()));
  have_next_ = false;
  at_end_ = false;
  frame_ = -1;
  time_ = 0.0;
  return true;
}

void VideoPlayer::Play() {
  if (playing_) return;
  if (!Prepare()) return;
  if (at_end_ && !have_next_) Restart();  // played to the end before: a new Play starts over
  playing_ = true;
  StartSound();
  // The first picture shows at once rather than a frame late.
  if (frame_ < 0) Advance();
}

void VideoPlayer::Restart() {
  file_->Rewind();
  time_ = 0.0;
  frame_ = -1;
  have_next_ = false;
  at_end_ = false;
}

void VideoPlayer::Show() {
  // Swapping avoids copying pixels and hands the old picture's buffer back to picture_ for the
  // next decode to reuse.
  std::swap(texture_->MutableImage(), picture_);
  texture_->MarkChanged();
  ++frame_;
  last_pts_ = next_pts_;
  have_next_ = false;
}

void VideoPlayer::Advance() {
  for (int decodes = 0; decodes < kMaxDecodesPerFrame;) {
    if (!have_next_) {
      if (at_end_) break;
      double pts = 0.0;
      if (!file_->NextFrame(picture_, &pts)) {
        // Set on a decoding failure too; OnUpdate tells the two apart by the file's error().
        at_end_ = true;
        break;
      }
      have_next_ = true;
      next_pts_ = pts;
      ++decodes;
    }
    // A picture that is not due stays in picture_ for a later call. With pictures at 0.04, 0.08
    // and 0.12 and time_ at 0.10, the first two are shown and the third is kept.
    if (next_pts_ > time_) break;
    Show();
  }
}

void VideoPlayer::Pause() {
  if (!playing_) return;
  playing_ = false;
  if (voice_) Audio::Mixer().SetVoicePaused(voice_, true);
}

void VideoPlayer::Stop() {
  playing_ = false;
  StopSound();
  if (file_) Restart();
}

void VideoPlayer::StartSound() {
  if (voice_ && Audio::Mixer().IsPlaying(voice_)) {
    Audio::Mixer().SetVoicePaused(voice_, false);
    return;
  }
  if (mute) return;  // a muted player never decodes its sound
  if (!sound_) sound_ = file_->DecodeSound(Audio::Mixer().sample_rate());
  awaiting_sound_ = !sound_ && file_->SoundPending();
  if (!sound_) return;
  // A track that arrived after the pictures had started (decoded elsewhere, see SoundPending)
  // starts where the pictures are.
  std::shared_ptr<AudioClip> clip = sound_;
  // Sample frames already passed: 1.5 s at 48000 Hz skips 72000 frames, which in stereo is 144000
  // floats. At time 0 the whole clip is played without a copy.
  const auto skip = static_cast<size_t>(std::max(0.0, time_) * sound_->frequency());
  if (skip > 0) {
    if (skip >= sound_->frames()) return;
    const auto from = sound_->samples().begin() + static_cast<std::ptrdiff_t>(skip * sound_->channels());
    const auto to = sound_->samples().begin() + static_cast<std::ptrdiff_t>(sound_->frames() * sound_->channels());
    clip = std::make_shared<AudioClip>(sound_->name(), sound_->channels(), sound_->frequency(), std::vector<float>(from, to));
  }
  Audio::EnsureFrameClock();
  VoiceParams params;
  params.volume = std::clamp(volume, 0.0f, 1.0f);
  params.over_hold = playsOverHold;
  voice_ = Audio::Mixer().Play(clip, params);
}

void VideoPlayer::StopSound() {
  if (voice_) Audio::Mixer().Stop(voice_);
  voice_ = 0;
}

void VideoPlayer::OnUpdate() {
  if (!playing_ || !file_) return;
  const TimeState& t = Runtime::Current().time();
  time_ += playsOverHold ? t.unscaled_delta : t.delta;
  // Asks again on each update while playing, until the track arrives or turns out not to be
  // coming.
  if (awaiting_sound_) StartSound();
  Advance();
  if (!at_end_ || have_next_) return;
  if (!file_->error().empty()) {
    Log::Error("VideoPlayer: {}: {}", url, file_->error());
    playing_ = false;
    StopSound();
    return;
  }
  // The last picture stays up for one picture's time.
  if (time_ < last_pts_ + 1.0 / std::max(1.0, file_->frame_rate())) return;
  if (isLooping) {
    // Restart comes first because StartSound skips by time_, which must be 0 again. StopSound
    // drops the old voice, which StartSound would otherwise just resume.
    Restart();
    StopSound();
    StartSound();
    Advance();
  } else {
    frame_ = static_cast<int64_t>(frame_count_);
    playing_ = false;
    StopSound();
  }
  // Called last, with the state settled: a handler may call Play(), which finds playing_ cleared
  // and at_end_ set and starts over.
  if (loopPointReached) loopPointReached();
}

void VideoPlayer::OnDisable() {
  playing_ = false;
  StopSound();
}

void VideoPlayer::OnDestroy() { StopSound(); }

MD_COMPONENT(VideoPlayer);

}  // namespace md
