// How an [Icons] line Target=Name is split, the same for Setup, the uninstaller and the checker.
#include "kit/ConfigKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(ConfigKeys, SplitEntryAtFirstEquals) {
  EXPECT_EQ(kit::SplitEntry("Tools\\Run.exe=Run = fast"),
            std::make_pair(std::string("Tools\\Run.exe"), std::string("Run = fast")));
  EXPECT_EQ(kit::SplitEntry("A=B=C").second, "B=C");
}

}  // namespace
