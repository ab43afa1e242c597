// The rules a name from a configuration must meet before the uninstaller puts it into a path
// it deletes: judged on the text alone, before anything is looked up on disk.
#include "kit/NameRules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using kit::AppNameProblem;
using kit::FolderPathProblem;
using kit::KitFileNameProblem;
using kit::RelativePathProblem;

struct NameCase {
  const char* name;
  const char* text;
  bool accepted;
};

using NarrowRule = const char* (*)(std::string_view);
using WideRule = const char* (*)(std::wstring_view);

// The same rule for wide text, where the programs also judge text widened where it was read.
WideRule WideFormOf(NarrowRule rule) {
  if (rule == static_cast<NarrowRule>(AppNameProblem)) return AppNameProblem;
  if (rule == static_cast<NarrowRule>(FolderPathProblem)) return FolderPathProblem;
  if (rule == static_cast<NarrowRule>(RelativePathProblem)) return RelativePathProblem;
  return nullptr;
}

// Each byte as the unit of the same value, as CP_ACP widens the ASCII half and 1252's letters.
std::wstring Widened(std::string_view text) {
  std::wstring wide;
  for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

// A rule with a wide form gives widened text the same verdict and the same reason.
void ExpectRule(NarrowRule rule, std::initializer_list<NameCase> cases) {
  const WideRule wide = WideFormOf(rule);
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    SCOPED_TRACE(c.text);
    const char* problem = rule(c.text);
    EXPECT_EQ(problem == nullptr, c.accepted) << (problem ? problem : "accepted");
    if (wide == nullptr) continue;
    const char* wideProblem = wide(Widened(c.text));
    EXPECT_STREQ(wideProblem ? wideProblem : "accepted", problem ? problem : "accepted") << "wide";
  }
}

TEST(NameRulesTest, AppNameIsOneNameWindowsAllows) {
  ExpectRule(AppNameProblem, {
      {"plain", "Books", true},
      {"with blank and dot", "Books 2.0", true},
      {"leading dot", ".hidden", true},
      {"empty", "", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"dots", "...", false},
      {"dots and blanks", " . ", false},
      {"backslash", "Books\\Sub", false},
      {"slash", "Books/Sub", false},
      {"star", "*", false},
      {"question mark", "Bo?ks", false},
      {"angle bracket", "A<B", false},
      {"bar", "A|B", false},
      {"quote", "A\"B", false},
      {"control character", "Tab\tName", false},
      {"trailing dot, dropped as Windows drops it", "Acme Inc.", true},
      {"trailing blank", "Books ", true},
      {"device", "CON", false},
      {"device once the trailing dot is dropped", "CON.", false},
      {"device once the trailing blanks are dropped", "nul.txt  ", false},
      {"device with extension", "nul.txt", false},
      {"serial port", "COM1", false},
      {"printer port in other case", "lpt9.log", false},
      {"console input", "CONIN$", false},
      {"stream", "Books:data", false},
  });
  // In wide text the superscript digits are one unit each, whatever the code page was.
  for (const wchar_t* device : {L"COM\u00B9", L"LPT\u00B2.log", L"com\u00B3 .txt"}) {
    EXPECT_STREQ(AppNameProblem(std::wstring_view(device)), "is a device name");
  }
  EXPECT_EQ(AppNameProblem(std::wstring_view(L"COM\u00BC")), nullptr) << "not a superscript digit";
}

TEST(NameRulesTest, FolderPathIsFullAndMadeOfNames) {
  ExpectRule(FolderPathProblem, {
      {"drive path", "C:\\Apps\\Books", true},
      {"trailing backslash", "C:\\Apps\\Books\\", true},
      {"slashes", "C:/Apps/Books", true},
      {"drive root", "C:\\", true},
      {"share", "\\\\server\\share\\Books", true},
      {"empty", "", false},
      {"bare drive", "C:", false},
      {"drive-relative", "C:Apps", false},
      {"a digit for a drive, which the system would take", "1:\\Apps", false},
      {"a 1252 letter for a drive", "\xC9:\\Apps", false},
      {"root-relative", "\\Apps", false},
      {"two separators alone", "\\\\", false},
      {"three separators", "\\\\\\server\\share", false},
      {"share with slashes and a folder", "//server/share/Books", true},
      {"relative", "Apps\\Books", false},
      {"wildcard ?", "C:\\Program File?", false},
      {"wildcard *", "C:\\vic*", false},
      {"trailing blank, judged on disk as the folder Windows reads", "C:\\windows \\", true},
      {"trailing dot, judged on disk as the folder Windows reads", "C:\\windows.", true},
      {"trailing dot in Program Files", "C:\\Program Files.", true},
      {"dot dot", "C:\\Apps\\..\\windows", false},
      {"dot dot between slashes", "C:\\Apps/../Other", false},
      {"dot dot at the end after a slash", "C:/Apps/..", false},
      {"dot after a slash", "C:/Apps/./Books", true},
      {"empty part between slashes", "C:\\Apps//Books", false},
      {"share with dot dot after a slash", "\\\\server\\share/../other", false},
      {"dot dot with a trailing blank", "C:\\Apps\\.. \\windows", false},
      {"dots only", "C:\\Apps\\...\\windows", false},
      {"dot", "C:\\Apps\\.\\Books", true},
      {"device once the trailing dot is dropped", "C:\\Apps\\aux.\\Books", false},
      {"empty part", "C:\\Apps\\\\Books", false},
      {"two trailing backslashes", "C:\\Apps\\Books\\\\", false},
      {"stream", "C:\\Apps\\Books:stream", false},
      {"device", "C:\\Apps\\CON", false},
      {"device with extension inside", "C:\\Apps\\aux.txt\\Books", false},
      {"raw path", "\\\\?\\C:\\Apps", false},
      {"device path", "\\\\.\\C:\\Apps", false},
      {"device path to a share", "\\\\.\\UNC\\server\\share", false},
      {"share named \".\"", "\\\\server\\.\\Books", false},
      {"\".\" part on a share", "\\\\server\\share\\.\\Books", true},
      {"administrative share is a name, judged on disk", "\\\\localhost\\c$\\windows", true},
  });
}

TEST(NameRulesTest, TargetIsRelativeAndMadeOfNames) {
  ExpectRule(RelativePathProblem, {
      {"file", "Books.exe", true},
      {"in a subfolder", "Bin\\Books.exe", true},
      {"with slash", "Bin/Books.exe", true},
      {"empty", "", false},
      {"rooted", "\\Books.exe", false},
      {"drive-relative", "C:Books.exe", false},
      {"full path", "C:\\Books.exe", false},
      {"up", "..\\Books.exe", false},
      {"up inside", "Bin\\..\\Books.exe", false},
      {"up with slash", "../Books.exe", false},
      {"up and out with slashes", "Bin/../../Books.exe", false},
      {"up, slash then backslash", "Bin/..\\..\\Books.exe", false},
      {"rooted with slash", "/Books.exe", false},
      {"a folder with slash", "Bin/", false},
      {"trailing dot in a folder before a slash", "Bin./Books.exe", true},
      {"a folder", "Bin\\", false},
      {"stream", "regedit.exe:s", false},
      {"wildcard", "*.exe", false},
      {"trailing dot in a folder", "Bin.\\Books.exe", true},
      {"dot", ".\\Books.exe", true},
      {"dot alone, the folder itself", ".", false},
      {"dot at the end, a folder", "Bin\\.", false},
      {"trailing blank in the file", "Books.exe ", true},
      {"stream once the trailing dot is dropped", "Books.exe:s.", false},
  });
}

// RegFile and ReadMe: a name in the kit folder, never a path that leads Setup's copy or its
// document elsewhere.
TEST(NameRulesTest, KitFileIsOneNameInTheKitFolder) {
  ExpectRule(KitFileNameProblem, {
      {"plain", "Payroll.reg", true},
      {"with blanks", "Read Me.txt", true},
      {"trailing dot, dropped as Windows drops it", "ReadMe.txt.", true},
      {"up", "..\\evil.reg", false},
      {"up with slash", "../evil.reg", false},
      {"up and over", "..\\..\\victim\\evil.reg", false},
      {"in a subfolder", "Docs\\ReadMe.txt", false},
      {"full path", "C:\\victim\\evil.reg", false},
      {"drive-relative", "C:evil.reg", false},
      {"share", "\\\\server\\share\\evil.reg", false},
      {"dot dot", "..", false},
      {"dot", ".", false},
      {"device", "NUL.reg", false},
      {"stream", "Payroll.reg:hidden", false},
      {"wildcard", "*.reg", false},
  });
}

}  // namespace
