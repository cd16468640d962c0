// Shipped layouts name sounds by their path in the content folder; tests load those layouts from
// the source tree wherever the test runs.

#include "platform/audio/audio_clip.h"

namespace md {
namespace {

[[maybe_unused]] const bool kContentRoot = (AudioClips::SetDefaultRoot(MD_CONTENT_DIR), true);

}  // namespace
}  // namespace md
