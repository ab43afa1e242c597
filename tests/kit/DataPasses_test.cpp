#include "setup/FileBaseName.h"

#include <gtest/gtest.h>

namespace {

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
