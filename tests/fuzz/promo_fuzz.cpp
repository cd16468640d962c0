// The promotion's downloads as the cache keeps them: the bytes of an answer read as a
// descriptor (both records) and, stored as a picture file, decoded into a sprite.
#include "promo/promo_descriptor.h"
#include "promo/promo_utils.h"
#include "tests/fuzz/fuzz_common.h"

#include <string_view>

namespace {

template <typename Desc>
void ParseDescriptor(std::string_view text) {
  const auto d = md::promo::Parse<Desc>(text);
  if (d && d->AppsCount != static_cast<int>(d->Items.size())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  md::fuzz::Quiet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseDescriptor<md::CrossPromoDescriptor>(text);
  ParseDescriptor<md::VideoCrossPromoDescriptor>(text);
  const auto path = md::fuzz::WriteScratch("MoreAppIcon_0.png", data, size);
  const auto sprite = md::promo::SpriteFromTexture(md::promo::LoadPicture(path, "fuzz: "));
  if (sprite) {
    const auto& t = *sprite->texture();
    if (t.width() > md::promo::kMaxPictureSide || t.height() > md::promo::kMaxPictureSide) __builtin_trap();
  }
  return 0;
}
