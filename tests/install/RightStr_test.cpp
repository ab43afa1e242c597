#include "setup/RightStr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RightStr, Table) {
  const struct {
    const char* s;
    int n;
    const char* expected;
  } cases[] = {{"C:\\Apps\\Books", 1, "s"}, {"C:\\Apps\\", 1, "\\"}, {"abc", 2, "bc"},
               {"abc", 3, "abc"},           {"abc", 9, "abc"},      {"abc", 0, ""},
               {"abc", -1, ""},             {"", 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " / " + std::to_string(c.n));
    EXPECT_EQ(RightStr(c.s, c.n), c.expected);
  }
}

}  // namespace
