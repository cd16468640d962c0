#pragma once
// The app list built into the scene, shown until the downloaded one is ready.

#include "platform/object.h"
#include "platform/registry.h"

#include <string>
#include <vector>

namespace md {

struct ItemElement {
  std::string AppIcon;  // a sprite name
  std::string AppName;
  std::string AppId;
};

class ItemLoader : public Component {
 public:
  static void Describe(ClassBuilder<ItemLoader>& c);

  std::vector<ItemElement> AndroidApps;
  std::vector<ItemElement> IosApps;
};

template <>
struct FieldCodec<ItemElement> {
  static void Read(ItemElement& out, const Json& j, FieldContext& ctx);
  static Json Write(const ItemElement& v);
};

}  // namespace md
