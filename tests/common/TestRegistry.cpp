#include "tests/common/TestRegistry.h"

#include <gtest/gtest.h>

namespace testenv {
namespace {

const char* kShellFolders = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace

ProgramsValue::ProgramsValue() {
  HKEY key;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return;
  }
  DWORD size = 0;
  if (::RegQueryValueExA(key, "Programs", nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    data_.resize(size);
    existed_ = ::RegQueryValueExA(key, "Programs", nullptr, &type_, data_.data(), &size) ==
               ERROR_SUCCESS;
    data_.resize(size);
  }
  ::RegCloseKey(key);
}

ProgramsValue::~ProgramsValue() {
  HKEY key;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (existed_) {
    ::RegSetValueExA(key, "Programs", 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
  } else {
    ::RegDeleteValueA(key, "Programs");
  }
  ::RegCloseKey(key);
}

void ProgramsValue::Set(const std::string& folder) {
  SetValue(HKEY_CURRENT_USER, kShellFolders, "Programs", folder);
}

void ProgramsValue::SetNumber(DWORD number) {
  HKEY key;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(key, "Programs", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
  ::RegCloseKey(key);
}

bool KeyExists(HKEY root, const std::string& key) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

bool ValueExists(HKEY root, const std::string& key, const std::string& name) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  bool found = ::RegQueryValueExA(h, name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
  ::RegCloseKey(h);
  return found;
}

std::string StringValue(HKEY root, const std::string& key, const std::string& name) {
  char buffer[2048];
  DWORD size = sizeof buffer;
  if (::RegGetValueA(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS) {
    return "<absent>";
  }
  return buffer;
}

void SetValue(HKEY root, const std::string& key, const std::string& name,
              const std::string& value) {
  HKEY h;
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
            ERROR_SUCCESS)
      << key;
  ::RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
  ::RegCloseKey(h);
}

void DeleteKeyTree(HKEY root, const std::string& key) {
  HKEY h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
    char child[256];
    for (;;) {
      DWORD length = sizeof child;
      if (::RegEnumKeyExA(h, 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      DeleteKeyTree(h, child);
    }
    ::RegCloseKey(h);
  }
  ::RegDeleteKeyA(root, key.c_str());
}

}  // namespace testenv
