#include "setup/OkJudgement.h"

#include "guards/ProtectedFolders.h"
#include "setup/ShellEntries.h"
#include "winlib/ShellFolders.h"
#include "winlib/Wide.h"

std::string TOkJudgement::ShellEntriesRefusal(const std::string& appName) {
  programs_ = winlib::ToWide(winlib::ProgramsFolder());
  return ::ShellEntriesRefusal(programs_, appName, KeptFolders());
}

const guards::ProtectedSet& TOkJudgement::KeptFolders() {
  if (!kept_) kept_ = guards::CollectProtectedFolders();
  return *kept_;
}

bool TOkJudgement::InstallShellEntries() { return ::InstallShellEntries(programs_, KeptFolders()); }
