/*
 * Names the fields of the three drawable component types for the class builder, so that layouts
 * can set them; no drawing happens here.
 */
#include "platform/ui/graphic.h"

namespace md::ui {

void Text::Describe(ClassBuilder<Text>& c) {
  c.Field("text", &Text::text);
  c.Field("font", &Text::font);
  c.Field("fontSize", &Text::fontSize);
  // Adds the colour and raycast fields inherited from Graphic. A field new to Graphic is added
  // once in DescribeGraphic; one that belongs to a single type needs its own line here.
  DescribeGraphic(c);
  c.Field("alignment", &Text::alignment);
  c.Field("wrap", &Text::wrap);
}

void Image::Describe(ClassBuilder<Image>& c) {
  c.Field("sprite", &Image::sprite);
  DescribeGraphic(c);
  c.Field("type", &Image::type);
  // "type" names the component in a layout, so layouts set the image type by this name.
  c.Field("imageType", &Image::type);
  c.Field("fillMethod", &Image::fillMethod);
  c.Field("fillOrigin", &Image::fillOrigin);
  c.Field("fillClockwise", &Image::fillClockwise);
  c.Field("fillAmount", &Image::fillAmount);
  c.Field("preserveAspect", &Image::preserveAspect);
}

void RawImage::Describe(ClassBuilder<RawImage>& c) {
  c.Field("texture", &RawImage::texture);
  c.Field("uvRect", &RawImage::uvRect);
  DescribeGraphic(c);
}

MD_COMPONENT(Text);
MD_COMPONENT(Image);
MD_COMPONENT(RawImage);

}  // namespace md::ui
