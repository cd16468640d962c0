#pragma once
// A video player component for local files: its pictures go into an output texture that a
// RawImage shows by name (texture_name()), its sound into the mixer's effects group.
//
//   player->url = path;  player->Play();   each frame then shows the picture due at time();
//   frame() counts the pictures shown from 0 (-1 before the first); once a video that does not
//   loop has shown its last picture for its time, frame() is frame_count() and it stops.
//
// Playback time runs on the frame's scaled delta (unscaled with playsOverHold). Each frame decodes only the pictures that
// became due (converting only the last of them), so a long hitch costs a few decodes, never the
// whole file; the sound track of the short promotion clips is decoded once, when playback starts
// (where it is decoded elsewhere and comes later, it starts where the pictures are then).

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace md {

class VideoFile;
class AudioClip;

class VideoPlayer : public Component {
 public:
  static void Describe(ClassBuilder<VideoPlayer>& c);
  VideoPlayer();
  ~VideoPlayer() override;

  std::string url;  // a file path
  bool isLooping = false;
  bool playOnAwake = false;
  float volume = 1.0f;  // 0..1, the sound's level
  bool mute = false;
  // The player of something full-screen that holds the game (Runtime::SetHeld), such as a
  // promotion video: it plays on unscaled time and its sound is heard over the hold.
  bool playsOverHold = false;

  void Play();
  void Stop();  // back to the start; the texture keeps the last picture
  void Pause();
  bool IsPlaying() const { return playing_; }
  bool IsPrepared() const { return file_ != nullptr; }
  double time() const { return time_; }
  int64_t frame() const { return frame_; }
  uint64_t frame_count() const { return frame_count_; }
  int width() const;
  int height() const;
  // The output texture, registered under texture_name() while the player lives.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const std::string& texture_name() const { return texture_name_; }
  // The last error (a file that does not open or decode), empty when none.
  const std::string& error() const { return error_; }
  // Runs when a video that does not loop has played to its end (and when a loop starts over).
  std::function<void()> loopPointReached;

  void OnStart() override;
  void OnUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool Prepare();
  void Restart();
  void Advance();  // decodes and shows the pictures due at time_
  void Show();
  void StartSound();
  void StopSound();

  std::unique_ptr<VideoFile> file_;
  std::string prepared_url_;
  std::shared_ptr<Texture> texture_;
  std::string texture_name_;
  Image picture_;
  std::shared_ptr<AudioClip> sound_;
  bool awaiting_sound_ = false;  // the track is still being decoded (VideoFile::SoundPending)
  uint64_t voice_ = 0;
  bool playing_ = false;
  double time_ = 0.0;
  double next_pts_ = 0.0;  // time of the picture to decode next
  bool have_next_ = false;  // picture_ holds a decoded picture not shown yet
  bool at_end_ = false;     // the file gave its last picture
  double last_pts_ = 0.0;
  int64_t frame_ = -1;
  uint64_t frame_count_ = 0;
  std::string error_;
};

}  // namespace md
