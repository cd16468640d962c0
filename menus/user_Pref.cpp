/*
 * Puts the stored name and avatar on the badge once, at start. The two Show functions are static
 * and work only on the widgets passed in, so the profile dialog can refresh its badge through the
 * same code.
 */
#include "menus/user_Pref.h"

#include "core/keys.h"
#include "platform/log.h"
#include "platform/render/font.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <string_view>

namespace md {

void user_Pref::Describe(ClassBuilder<user_Pref>& c) {
  c.Field("avatarAll", &user_Pref::avatarAll);
  c.Field("displayAvatar", &user_Pref::displayAvatar);
  c.Field("displayField", &user_Pref::displayField);
}

void user_Pref::ShowAvatar(ui::Image* display, const std::vector<GameObject*>& avatars, int index) {
  if (!display) return;
  const ui::Image* picture = nullptr;
  if (index >= 0 && index < static_cast<int>(avatars.size()) && avatars[static_cast<size_t>(index)]) {
    picture = avatars[static_cast<size_t>(index)]->GetComponent<ui::Image>();
  }
  if (!picture) {
    Log::Warn("profile: avatar {} is not among the {} avatars; the picture stays", index, avatars.size());
    return;
  }
  display->sprite = picture->sprite;
  display->color = picture->color;
}

void user_Pref::ShowName(ui::Text* display, const std::string& name) {
  if (!display) return;
  // The whole name goes in first, so each early return below leaves it uncut.
  display->text = name;
  // The box's width is its sizeDelta when its anchors meet in one point, as on the badge.
  const auto* rect = display->game_object().GetComponent<ui::RectTransform>();
  auto font = Font::Get(display->font);
  if (!rect || !font || rect->anchorMin != rect->anchorMax) return;
  const float width = rect->sizeDelta.x, px = static_cast<float>(display->fontSize);
  if (font->Measure(name, px) <= width) return;
  static constexpr std::string_view kEllipsis = "\u2026";
  std::string cut = name;
  while (!cut.empty()) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so a character is removed whole: "é" is
    // C3 A9, and both bytes go together.
    size_t end = cut.size() - 1;  // the last character's first byte
    while (end > 0 && (static_cast<unsigned char>(cut[end]) & 0xC0u) == 0x80u) --end;
    cut.erase(end);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    // Measured with the ellipsis included, as that is what will be shown. If no shortened name
    // fits, the loop ends with `cut` empty and the ellipsis stands alone.
    if (font->Measure(cut + std::string(kEllipsis), px) <= width) break;
  }
  display->text = cut + std::string(kEllipsis);
}

void user_Pref::OnStart() {
  ShowName(displayField, keys::kPlayerNameOnBadge.Get());
  ShowAvatar(displayAvatar, avatarAll, keys::kUserAvatarOnBadge.Get());
}

MD_COMPONENT(user_Pref);

}  // namespace md
