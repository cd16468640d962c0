#pragma once
// The cache files of a promotion component, all in the app's private data folder: the
// descriptor copy and one picture per item, named by item number only (never by anything the
// descriptor says). Each component's utility class names its files and inherits the operations.

#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/storage.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace md::promo {

// Size caps and the time-out of the downloads: a descriptor is a small text, a picture an icon
// or a closing picture, a video a short clip.
inline constexpr size_t kMaxDescriptorBytes = 256 * 1024;
inline constexpr size_t kMaxPictureBytes = 4 * 1024 * 1024;
inline constexpr size_t kMaxVideoBytes = 32 * 1024 * 1024;
inline constexpr double kRequestTimeout = 20.0;
inline constexpr double kVideoRequestTimeout = 60.0;
inline constexpr int kMaxPictureSide = 4096;

// PNG or JPEG bytes of a file into a new texture of the picture's size; nullptr (logged with
// `prefix`) when the file is missing or does not decode.
std::shared_ptr<Texture> LoadPicture(const std::filesystem::path& path, std::string_view prefix);
// A sprite of the whole texture without mipmaps, pivot at the centre, 40 pixels per unit: of a
// copy of it, unless the caller's is the only reference (a picture just loaded).
std::shared_ptr<Sprite> SpriteFromTexture(const std::shared_ptr<Texture>& texture);
// The sprite of a picture decoded in the background (platform/render/background_pictures.h):
// made at once, its pixels put in a frame or more later. For screens that show many pictures;
// failures are logged as LoadPicture logs them.
std::shared_ptr<Sprite> SpriteInBackground(const std::filesystem::path& path, std::string_view prefix);

// Names: a class with MORE_APPS_FILENAME, kImagePrefix and kLogPrefix.
template <typename Names>
class PromoUtils {
 public:
  static std::filesystem::path GetSettingsFilePath() {
    return Storage::PersistentDataPath() / Names::MORE_APPS_FILENAME;
  }
  static bool ConfigFileExists() {
    std::error_code ec;
    return std::filesystem::is_regular_file(GetSettingsFilePath(), ec);
  }
  static std::filesystem::path GetImagePath(int index) {
    return Storage::PersistentDataPath() /
           (std::string(Names::kImagePrefix) + std::to_string(index) + ".png");
  }
  static std::shared_ptr<Texture> LoadPNG(const std::filesystem::path& file_path) {
    return LoadPicture(file_path, Names::kLogPrefix);
  }
  static std::shared_ptr<Sprite> SpriteFromTex2d(const std::shared_ptr<Texture>& texture) {
    return SpriteFromTexture(texture);
  }
  static std::shared_ptr<Sprite> GetSprite(int index) {
    return SpriteFromTex2d(LoadPNG(GetImagePath(index)));
  }
  // GetSprite with the pixels decoded off the main loop (the list of every app).
  static std::shared_ptr<Sprite> GetSpriteInBackground(int index) {
    return SpriteInBackground(GetImagePath(index), Names::kLogPrefix);
  }
};

}  // namespace md::promo
