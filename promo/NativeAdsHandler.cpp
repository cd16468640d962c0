/*
 * Registers the native-ad component with the shared picture fields, OK button included.
 */
#include "promo/NativeAdsHandler.h"

namespace md {

void NativeAdsHandler::Describe(ClassBuilder<NativeAdsHandler>& c) { DescribePicture(c, true); }

MD_COMPONENT(NativeAdsHandler);

}  // namespace md
