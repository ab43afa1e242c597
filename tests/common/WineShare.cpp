#include "tests/common/WineShare.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/common/TestEnv.h"

namespace testenv {
namespace {

constexpr char kServer[] = "kitserver";

// The prefix's folder of UNC names, by the \\?\unix\ name that reaches a Unix path.
std::string UncFolder() {
  char prefix[MAX_PATH] = "";
  DWORD length = ::GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return "";
  std::string folder = "\\\\?\\unix" + std::string(prefix, length) + "/dosdevices/unc";
  for (char& c : folder) {
    if (c == '/') c = '\\';
  }
  return folder;
}

}  // namespace

WineShare::WineShare() {
  std::string share = UniqueName("share");
  path_ = std::string("\\\\") + kServer + "\\" + share;
  std::string unc = UncFolder();
  if (unc.empty()) {
    ADD_FAILURE() << "no WINEPREFIX: the share needs Wine's prefix";
    return;
  }
  std::string server = unc + "\\" + kServer;
  folder_ = server + "\\" + share;
  for (const std::string& folder : {unc, server, folder_}) ::CreateDirectoryA(folder.c_str(), nullptr);
  EXPECT_TRUE(FolderExists(path_)) << path_ << " is not served from " << folder_;
}

WineShare::~WineShare() {
  if (folder_.empty()) return;
  RemoveTree(folder_);
  ::RemoveDirectoryA(folder_.substr(0, folder_.find_last_of('\\')).c_str());  // when empty
}

}  // namespace testenv
