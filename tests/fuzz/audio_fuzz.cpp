// Sound clips of the content (RIFF/WAVE or Ogg Vorbis), decoded as the mixer gets them.
#include "platform/audio/audio_clip.h"
#include "tests/fuzz/fuzz_common.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  std::string error;
  auto clip = md::AudioClip::Decode(std::vector<uint8_t>(data, data + size), "fuzz", &error);
  if (!clip) return 0;
  // What the mixer reads: every frame the clip says it has, in its channels.
  if (clip->channels() < 1 || clip->channels() > 2 || clip->frequency() <= 0) std::abort();
  clip->WaitUntilDecoded();
  const size_t values = clip->frames() * static_cast<size_t>(clip->channels());
  if (values > clip->samples().size()) std::abort();
  float sum = 0.0f;
  for (size_t i = 0; i < values; ++i) sum += clip->samples()[i];
  if (!std::isfinite(clip->length())) std::abort();
  (void)sum;
  return 0;
}
