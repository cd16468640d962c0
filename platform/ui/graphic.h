#pragma once
// What the renderer draws: texts, images and raw images. Each draws into the rectangle of its
// object (see RectTransform); its colour's alpha is multiplied by the alphas of the canvas
// groups above it. A raycast target takes taps and blocks them for what is drawn below it,
// whatever its own alpha (an invisible full-screen blocker is a transparent Image).

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/ui/types.h"

#include <string>

namespace md::ui {

class Graphic : public Component {
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;

 protected:
  template <typename T>
  static void DescribeGraphic(ClassBuilder<T>& c) {
    c.template Field<Color>("color", &T::color);
    c.template Field<bool>("raycastTarget", &T::raycastTarget);
  }
};

class Text : public Graphic {
 public:
  static void Describe(ClassBuilder<Text>& c);
  Text() { raycastTarget = false; }

  std::string text;
  std::string font;  // empty: the game's default font
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // false: one line that may run past the rectangle
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite by name (empty: a plain rectangle of the colour), tinted by `color`. A Filled image
// shows only `fillAmount` of itself: horizontally from fillOrigin 0 left / 1 right, vertically
// from 0 bottom / 1 top, or radially from 0 bottom / 1 right / 2 top / 3 left, clockwise when
// fillClockwise.
class Image : public Graphic {
 public:
  static void Describe(ClassBuilder<Image>& c);

  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  Fraction fillAmount = 1.0f;
  bool preserveAspect = false;
};

// A texture by name (a downloaded picture, a video's output) with the part of it to show.
class RawImage : public Graphic {
 public:
  static void Describe(ClassBuilder<RawImage>& c);

  std::string texture;
  Vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height in texture space
};

}  // namespace md::ui

namespace md {

template <>
struct EnumNames<ui::ImageType> {
  static constexpr std::string_view kNames[] = {"Simple", "Filled"};
};

template <>
struct EnumNames<ui::FillMethod> {
  static constexpr std::string_view kNames[] = {"Horizontal", "Vertical", "Radial360"};
};

}  // namespace md
