/*
 * Binds an entry's picture, name and button to their names in scene data.
 */
#include "promo/ItemView.h"

namespace md {

void ItemView::Describe(ClassBuilder<ItemView>& c) {
  c.Field("icon", &ItemView::icon);
  c.Field("appName", &ItemView::appName);
  c.Field("btn", &ItemView::btn);
}

MD_COMPONENT(ItemView);

}  // namespace md
