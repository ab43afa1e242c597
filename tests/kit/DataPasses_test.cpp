#include "kit/DataPasses.h"

#include <gtest/gtest.h>

#include "kit/FileBaseName.h"

namespace {

using kit::FileBaseName;

TEST(FileBaseName, Table) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {{"Data.zip", "Data"},       {"C:\\Kit\\Reports.ZIP", "Reports"},
               {"C:/Kit/Reports.ZIP", "Reports"},
               {"Old.Data.zip", "Old.Data"}, {"Data.zip.zip", "Data"},
               {"Data", ""},               {".zip", ""},
               {"D:Forms.zip", "Forms"},   {"\\\\srv\\kit\\Common.zip", "Common"},
               {"//srv/kit/Common.zip", "Common"},
               {"Kit.v2\\Data", ""},       {"Kit.v2/Data", ""},
               {"..\\Shared\\Data.zip", "Data"}, {"../Shared/Data.zip", "Data"},
               {"a\\..\\..\\Data.zip", "Data"},  {"a/../../Data.zip", "Data"},
               {"Sub\\Data.zip", "Data"},        {"Sub/Data.zip", "Data"},
               {"Sub\\Old/Data.zip", "Data"},    {"Sub/Old\\Data.zip", "Data"},
               {"..zip", "."},             {"...zip", ".."},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileBaseName(c.path), c.expected);
  }
}

// Each pass's three folders for the names an administrator writes, and the one name that
// would take a pass above the install folder.
TEST(DataPasses, FoldersTestedMadeAndFilled) {
  const struct {
    const char* name;
    kit::DataPass (*pass)(const std::string&);
    const char* archive;
    const char* tested;
    const char* made;
    const char* filled;
    const char* climbing;  // null when every folder stays inside
  } cases[] = {
      {"pass 2 Data.zip", kit::DontReplacePass, "Data.zip", "Data", "Data", "Data", nullptr},
      {"pass 2 Common.zip", kit::DontReplacePass, "Common.zip", "Data", "Common", "Common", nullptr},
      {"pass 2 without extension", kit::DontReplacePass, "Extra", "Data", "", "", nullptr},
      {"pass 2 ..\\Shared\\Data.zip", kit::DontReplacePass, "..\\Shared\\Data.zip", "Data", "Data",
       "Data", nullptr},
      {"pass 2 ../Shared/Data.zip", kit::DontReplacePass, "../Shared/Data.zip", "Data", "Data",
       "Data", nullptr},
      {"pass 2 a/../../Data.zip", kit::DontReplacePass, "a/../../Data.zip", "Data", "Data", "Data",
       nullptr},
      {"pass 2 Sub/Data.zip", kit::DontReplacePass, "Sub/Data.zip", "Data", "Data", "Data", nullptr},
      {"pass 2 ...zip", kit::DontReplacePass, "...zip", "Data", "..", "..", ".."},
      {"pass 2 ..zip", kit::DontReplacePass, "..zip", "Data", ".", ".", nullptr},
      {"pass 3 Reports.zip", kit::DontReplace2Pass, "Reports.zip", "Reports", "Reports", "Reports",
       nullptr},
      {"pass 3 Forms.zip", kit::DontReplace2Pass, "Forms.zip", "Forms", "Forms", "Reports", nullptr},
      {"pass 3 ../Shared/Forms.zip", kit::DontReplace2Pass, "../Shared/Forms.zip", "Forms", "Forms",
       "Reports", nullptr},
      {"pass 3 Sub\\...zip", kit::DontReplace2Pass, "Sub\\...zip", "..", "..", "Reports", ".."},
      {"pass 3 Sub/...zip", kit::DontReplace2Pass, "Sub/...zip", "..", "..", "Reports", ".."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::DataPass pass = c.pass(c.archive);
    EXPECT_EQ(pass.archive, c.archive);
    EXPECT_EQ(pass.tested, c.tested);
    EXPECT_EQ(pass.made, c.made);
    EXPECT_EQ(pass.filled, c.filled);
    const std::string* climbing = pass.Climbing();
    EXPECT_EQ(climbing ? *climbing : "<none>", c.climbing ? c.climbing : "<none>");
  }
}

}  // namespace
