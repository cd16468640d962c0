// Every test of this binary finds render assets (models, materials) in the shipped content
// folder, wherever the test runs from: scenes that name them load them as they are built.

#include "platform/render/assets.h"

#include <gtest/gtest.h>

namespace {

class ContentRoot : public ::testing::Environment {
 public:
  void SetUp() override { md::Assets::SetDefaultRoot(MD_CONTENT_DIR); }
};

[[maybe_unused]] ::testing::Environment* const kContentRoot =
    ::testing::AddGlobalTestEnvironment(new ContentRoot);

}  // namespace
