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

// Each pass's three folders for the names an administrator writes, and the names whose
// folder, read as Windows reads it, is not the install folder or one name inside it.
TEST(DataPasses, FoldersTestedMadeAndFilled) {
  const struct {
    const char* name;
    kit::DataPass (*pass)(const std::string&);
    const char* archive;
    const char* tested;
    const char* made;
    const char* filled;
    std::string refusal;  // empty when every folder is the install folder or one name in it
  } cases[] = {
      {"pass 2 Data.zip", kit::DontReplacePass, "Data.zip", "Data", "Data", "Data", ""},
      {"pass 2 Common.zip", kit::DontReplacePass, "Common.zip", "Data", "Common", "Common", ""},
      {"pass 2 without extension", kit::DontReplacePass, "Extra", "Data", "", "", ""},
      {"pass 2 ..\\Shared\\Data.zip", kit::DontReplacePass, "..\\Shared\\Data.zip", "Data", "Data",
       "Data", ""},
      {"pass 2 ../Shared/Data.zip", kit::DontReplacePass, "../Shared/Data.zip", "Data", "Data",
       "Data", ""},
      {"pass 2 a/../../Data.zip", kit::DontReplacePass, "a/../../Data.zip", "Data", "Data", "Data",
       ""},
      {"pass 2 Sub/Data.zip", kit::DontReplacePass, "Sub/Data.zip", "Data", "Data", "Data", ""},
      {"pass 2 ...zip", kit::DontReplacePass, "...zip", "Data", "..", "..",
       "the DontReplace setting \"...zip\" names the folder \"..\", which is made of dots only, so "
       "it is not a folder inside the install folder"},
      {"pass 2 .. .zip", kit::DontReplacePass, ".. .zip", "Data", ".. ", ".. ",
       "the DontReplace setting \".. .zip\" names the folder \".. \", which is made of dots only, so "
       "it is not a folder inside the install folder"},
      {"pass 2 ..zip", kit::DontReplacePass, "..zip", "Data", ".", ".",
       "the DontReplace setting \"..zip\" names the folder \".\", which is made of dots only, so "
       "it is not a folder inside the install folder"},
      {"pass 2 CON.zip", kit::DontReplacePass, "CON.zip", "Data", "CON", "CON",
       "the DontReplace setting \"CON.zip\" names the folder \"CON\", which is a device name, so "
       "it is not a folder inside the install folder"},
      {"pass 2 Old Data..zip, read as Old Data", kit::DontReplacePass, "Old Data..zip", "Data",
       "Old Data.", "Old Data.", ""},
      {"pass 3 Reports.zip", kit::DontReplace2Pass, "Reports.zip", "Reports", "Reports", "Reports",
       ""},
      {"pass 3 Forms.zip", kit::DontReplace2Pass, "Forms.zip", "Forms", "Forms", "Reports", ""},
      {"pass 3 ../Shared/Forms.zip", kit::DontReplace2Pass, "../Shared/Forms.zip", "Forms", "Forms",
       "Reports", ""},
      {"pass 3 Sub\\...zip", kit::DontReplace2Pass, "Sub\\...zip", "..", "..", "Reports",
       "the DontReplace2 setting \"Sub\\...zip\" names the folder \"..\", which is made of dots "
       "only, so it is not a folder inside the install folder"},
      {"pass 3 .. .zip", kit::DontReplace2Pass, ".. .zip", ".. ", ".. ", "Reports",
       "the DontReplace2 setting \".. .zip\" names the folder \".. \", which is made of dots only, "
       "so it is not a folder inside the install folder"},
      {"pass 3 Fo*ms.zip", kit::DontReplace2Pass, "Fo*ms.zip", "Fo*ms", "Fo*ms", "Reports",
       "the DontReplace2 setting \"Fo*ms.zip\" names the folder \"Fo*ms\", which holds a wildcard, "
       "so it is not a folder inside the install folder"},
      {"not set", kit::DontReplace2Pass, "", "", "", "Reports", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::DataPass pass = c.pass(c.archive);
    EXPECT_EQ(pass.archive, c.archive);
    EXPECT_EQ(pass.tested, c.tested);
    EXPECT_EQ(pass.made, c.made);
    EXPECT_EQ(pass.filled, c.filled);
    EXPECT_EQ(pass.Refusal(), c.refusal);
  }
}

}  // namespace
