/*
 * Reads and writes the scene's built-in app entries as JSON objects, and registers the component
 * that holds them in one list per platform.
 */
#include "promo/ItemLoader.h"

namespace md {

void FieldCodec<ItemElement>::Read(ItemElement& out, const Json& j, FieldContext& ctx) {
  if (!j.is_object()) {
    ctx.Fail("expected {\"AppIcon\": ..., \"AppName\": ..., \"AppId\": ...}");
    return;
  }
  // The first unknown key or non-string value ends the read, and fields filled before it keep
  // their values. A key that is absent is no error: its field is left as it was.
  for (const auto& [key, value] : j.items()) {
    std::string* field = key == "AppIcon" ? &out.AppIcon
                         : key == "AppName" ? &out.AppName
                         : key == "AppId"   ? &out.AppId
                                            : nullptr;
    if (!field) {
      ctx.Fail("an app has no field \"" + key + "\" (AppIcon, AppName, AppId)");
      return;
    }
    if (!value.is_string()) {
      ctx.Fail("\"" + key + "\" must be a string");
      return;
    }
    *field = value.get<std::string>();
  }
}

Json FieldCodec<ItemElement>::Write(const ItemElement& v) {
  return Json{{"AppIcon", v.AppIcon}, {"AppName", v.AppName}, {"AppId", v.AppId}};
}

void ItemLoader::Describe(ClassBuilder<ItemLoader>& c) {
  c.Field("AndroidApps", &ItemLoader::AndroidApps);
  c.Field("IosApps", &ItemLoader::IosApps);
}

MD_COMPONENT(ItemLoader);

}  // namespace md
