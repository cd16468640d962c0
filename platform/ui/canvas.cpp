/*
 * Converts between screen pixels and canvas units and holds the layout values of rectangles.
 * ScaleFactor gives the pixels per unit for the chosen mode, and SizeInUnits divides the screen by
 * it. A canvas is in the UI state's list only between OnEnable and OnDisable.
 */
#include "platform/ui/canvas.h"

#include "platform/ui/screen.h"
#include "platform/ui/state.h"

#include <algorithm>
#include <cmath>

namespace md::ui {

void Canvas::Describe(ClassBuilder<Canvas>& c) {
  c.Field("uiScaleMode", &Canvas::uiScaleMode);
  c.Field("referenceResolution", &Canvas::referenceResolution);
  c.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  c.Field("fitInside", &Canvas::fitInside);
  c.Field("scaleFactor", &Canvas::scaleFactor);
  c.Field("sortOrder", &Canvas::sortOrder);
}

float Canvas::ScaleFactor() const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  const Vec2 screen = Screen::Size();
  // Written as negated tests so that NaN is refused along with zero and negative sizes.
  if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) return 1.0f;
  if (fitInside) return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
  // Blending logarithms lets opposite ratios cancel: twice the width and half the height at a
  // match of 0.5 give 2^0 = 1, where a plain average would give 1.25.
  const float log_w = std::log2(screen.x / referenceResolution.x);
  const float log_h = std::log2(screen.y / referenceResolution.y);
  return std::exp2(log_w + (log_h - log_w) * static_cast<float>(matchWidthOrHeight));
}

Vec2 Canvas::SizeInUnits() const { return Screen::Size() / ScaleFactor(); }

void Canvas::OnEnable() { State().canvases.push_back(this); }

void Canvas::OnDisable() { std::erase(State().canvases, this); }

void CanvasGroup::Describe(ClassBuilder<CanvasGroup>& c) {
  c.Field("alpha", &CanvasGroup::alpha);
  c.Field("interactable", &CanvasGroup::interactable);
  c.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

void RectTransform::Describe(ClassBuilder<RectTransform>& c) {
  c.Field("anchorMin", &RectTransform::anchorMin);
  c.Field("anchorMax", &RectTransform::anchorMax);
  c.Field("pivot", &RectTransform::pivot);
  c.Field("sizeDelta", &RectTransform::sizeDelta);
  c.Field("anchoredPosition", &RectTransform::anchoredPosition);
}

void RectTransform::Stretch(float left, float right, float top, float bottom) {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  pivot = Vec2(0.5f);
  // Margins of 10 left and 30 right give a width change of -40 and a shift of -10, half their
  // difference.
  sizeDelta = Vec2(-(left + right), -(top + bottom));
  anchoredPosition = Vec2((left - right) * 0.5f, (bottom - top) * 0.5f);
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 offset, Vec2 pivot_at) {
  anchorMin = anchor;
  anchorMax = anchor;
  pivot = pivot_at;
  sizeDelta = size;
  anchoredPosition = offset;
}

MD_COMPONENT(Canvas);
MD_COMPONENT(CanvasGroup);
MD_COMPONENT(RectTransform);

}  // namespace md::ui
