#include <gtest/gtest.h>

#include "setup/FileBaseName.h"
#include "setup/RightStr.h"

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

TEST(FileBaseName, Table) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {{"Data.zip", "Data"},       {"C:\\Kit\\Reports.ZIP", "Reports"},
               {"Old.Data.zip", "Old.Data"}, {"Data.zip.zip", "Data"},
               {"Data", ""},               {".zip", ""},
               {"D:Forms.zip", "Forms"},   {"\\\\srv\\kit\\Common.zip", "Common"},
               {"Kit.v2\\Data", ""},       {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileBaseName(c.path), c.expected);
  }
}

}  // namespace
