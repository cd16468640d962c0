#pragma once
// The app list: entries made from a template and placed, in order, in the container `_fitter`
// (a layout group inside a scroll view).

#include "platform/object.h"
#include "platform/registry.h"
#include "promo/ItemContainer.h"

namespace md {

class Template;

class MoreAppsScrollController : public Component {
 public:
  static void Describe(ClassBuilder<MoreAppsScrollController>& c);

  const Template* _itemPrefab = nullptr;
  GameObject* _fitter = nullptr;
  int _itemCount = 0;

  int ItemCount() const { return _itemCount; }
  void AddItem(const ItemContainer& itemData);
  void ClearList();
};

}  // namespace md
