// Setup's command line: the old reading without the unattended arguments, the strict one with.
#include "setup/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Several rows differ mainly in whether a new argument is present. {"x", "network"} leaves network
// false because only the first place counts there, while {"/quiet", "NETWORK"} finds it in second
// place. Likewise "/quie" alone raises no problem, but "/q" beside "/quiet" does.
TEST(SetupCommandLine, Table) {
  const struct {
    const char* name;
    Args arguments;
    bool network, quiet, usage;
    // A problem does not clear what was read: "/dir=a" followed by "/dir=b" is refused with the
    // folder still "a", and "/dir=" leaves it unset.
    const char* folder;  // nullptr: none given
    const char* log;
    // Says only whether a problem is reported; the wording is checked in the test below.
    bool problem;
  } cases[] = {
      {"none", {}, false, false, false, nullptr, nullptr, false},
      {"network first, any case", {"NetWork"}, true, false, false, nullptr, nullptr, false},
      {"network second is ignored without new arguments", {"x", "network"}, false, false, false, nullptr, nullptr, false},
      {"unknown switches are ignored without new arguments", {"/S", "network"}, false, false, false, nullptr, nullptr, false},
      {"network2 is not network", {"network2"}, false, false, false, nullptr, nullptr, false},
      {"quiet", {"/quiet"}, false, true, false, nullptr, nullptr, false},
      {"all, any case and order", {"/LOG=C:\\l.txt", "network", "/Dir=C:\\A B\\", "/QUIET"}, true, true, false, "C:\\A B\\", "C:\\l.txt", false},
      {"network anywhere with new arguments", {"/quiet", "NETWORK"}, true, true, false, nullptr, nullptr, false},
      {"an equals sign in the value stays", {"/quiet", "/dir=C:\\a=b"}, false, true, false, "C:\\a=b", nullptr, false},
      {"usage", {"/?"}, false, false, true, nullptr, nullptr, false},
      {"unknown beside quiet", {"/quiet", "/S"}, false, true, false, nullptr, nullptr, true},
      {"quiet twice", {"/quiet", "/Quiet"}, false, true, false, nullptr, nullptr, true},
      {"dir twice", {"/quiet", "/dir=a", "/dir=b"}, false, true, false, "a", nullptr, true},
      {"empty dir", {"/quiet", "/dir="}, false, true, false, nullptr, nullptr, true},
      {"empty log", {"/quiet", "/log="}, false, true, false, nullptr, nullptr, true},
      {"dir without quiet", {"/dir=C:\\A"}, false, false, false, "C:\\A", nullptr, true},
      {"log without quiet", {"/log=l.txt"}, false, false, false, nullptr, "l.txt", true},
      {"a prefix of quiet is unknown", {"/quie"}, false, false, false, nullptr, nullptr, false},
      {"a prefix of quiet beside quiet", {"/quiet", "/q"}, false, true, false, nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSetupCommandLine line = ParseSetupCommandLine(c.arguments);
    EXPECT_EQ(line.network, c.network);
    EXPECT_EQ(line.quiet, c.quiet);
    EXPECT_EQ(line.usage, c.usage);
    // The placeholder stands for a missing value on both sides, so an unset option matches
    // nullptr, and a value that is set but empty would not pass for a missing one.
    EXPECT_EQ(line.folder.value_or("<none>"), c.folder ? c.folder : "<none>");
    EXPECT_EQ(line.log.value_or("<none>"), c.log ? c.log : "<none>");
    EXPECT_EQ(!line.problem.empty(), c.problem) << line.problem;
  }
}

TEST(SetupCommandLine, ProblemNamesTheArgument) {
  // The argument must come back in the letter case it was given in, although switches are matched
  // in any case.
  EXPECT_EQ(ParseSetupCommandLine({"/quiet", "/Silent"}).problem,
            "Setup does not take the argument \"/Silent\".");
  EXPECT_EQ(ParseSetupCommandLine({"/quiet", "/log="}).problem, "\"/log=\" names no file.");
}

}  // namespace
