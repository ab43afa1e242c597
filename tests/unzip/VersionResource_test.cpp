// The version resource of each file that ships, read back as Explorer's properties read it.
// UNZDLL.DLL sits beside Setup.exe in every kit, and an administrator comparing two kits, or
// a support call, tells one build of it from another by this resource alone.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/common/TestEnv.h"

namespace {

struct Version {
  bool present = false;
  DWORD fileType = 0;
  DWORD fileVersionMS = 0, fileVersionLS = 0;
  std::string description, fileVersion, originalFilename, productName;
};

std::string StringValue(const std::vector<char>& block, const char* name) {
  char* value = nullptr;
  UINT size = 0;
  std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
  if (!::VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &size) ||
      size == 0) {
    return "<absent>";
  }
  return std::string(value, size - 1);
}

Version ReadVersion(const std::string& file) {
  Version version;
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return version;
  std::vector<char> block(size);
  if (!::GetFileVersionInfoA(file.c_str(), 0, size, block.data())) return version;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  if (!::VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
      fixedSize < sizeof *fixed) {
    return version;
  }
  version.present = fixed->dwSignature == VS_FFI_SIGNATURE;
  version.fileType = fixed->dwFileType;
  version.fileVersionMS = fixed->dwFileVersionMS;
  version.fileVersionLS = fixed->dwFileVersionLS;
  version.description = StringValue(block, "FileDescription");
  version.fileVersion = StringValue(block, "FileVersion");
  version.originalFilename = StringValue(block, "OriginalFilename");
  version.productName = StringValue(block, "ProductName");
  return version;
}

TEST(VersionResourceTest, EachShippedFileCarriesTheBuildsVersion) {
  struct Case {
    const char* file;
    DWORD fileType;
    const char* description;
  };
  const Case cases[] = {
      {"UNZDLL.DLL", VFT_DLL, "Workstation Setup archive library"},
      {"Setup.exe", VFT_APP, "Workstation Setup installer"},
      {"Uninstall.exe", VFT_APP, "Workstation Setup uninstaller"},
      {"KitCheck.exe", VFT_APP, "Workstation Setup kit checker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Version version = ReadVersion(testenv::BinDir() + c.file);
    ASSERT_TRUE(version.present) << "no version resource";
    EXPECT_EQ(version.fileType, c.fileType);
    EXPECT_EQ(version.description, c.description);
    EXPECT_EQ(version.fileVersion, PROJECT_VERSION);
    EXPECT_EQ(version.originalFilename, c.file);
    EXPECT_EQ(version.productName, "Workstation Setup");
    EXPECT_EQ(version.fileVersionMS,
              static_cast<DWORD>(PROJECT_VERSION_MAJOR << 16 | PROJECT_VERSION_MINOR));
    EXPECT_EQ(version.fileVersionLS, static_cast<DWORD>(PROJECT_VERSION_PATCH << 16));
  }
}

}  // namespace
