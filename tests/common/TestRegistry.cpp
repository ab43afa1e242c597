#include "tests/common/TestRegistry.h"

#include <gtest/gtest.h>

#include <utility>

#include "winlib/Owner.h"

namespace testenv {
namespace {

// Written out rather than taken from the product: a wrong key there must not go unseen.
const char* kShellFolders = "Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

}  // namespace

std::string RawValue::Text() const {
  std::string text(data.begin(), data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

RawValue RawText(DWORD type, const std::string& text) {
  RawValue value{true, type, {}};
  value.data.assign(text.begin(), text.end());
  value.data.push_back(0);
  return value;
}

RawValue RawNumber(DWORD number) {
  RawValue value{true, REG_DWORD, {}};
  const auto* bytes = reinterpret_cast<const BYTE*>(&number);
  value.data.assign(bytes, bytes + sizeof number);
  return value;
}

RawValue ReadRaw(HKEY root, const std::string& key, const std::string& name) {
  RawValue value;
  winlib::RegKey opened;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.receive()) != ERROR_SUCCESS) {
    return value;
  }
  DWORD size = 0;
  if (::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &value.type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return value;
  }
  value.data.resize(size);
  value.present = ::RegQueryValueExA(opened.get(), name.c_str(), nullptr, &value.type,
                                     value.data.data(), &size) == ERROR_SUCCESS;
  value.data.resize(size);
  return value;
}

void WriteRaw(HKEY root, const std::string& key, const std::string& name, const RawValue& value) {
  winlib::RegKey opened;
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              opened.receive(), nullptr),
            ERROR_SUCCESS)
      << key;
  if (value.present) {
    EXPECT_EQ(::RegSetValueExA(opened.get(), name.c_str(), 0, value.type, value.data.data(),
                               static_cast<DWORD>(value.data.size())),
              ERROR_SUCCESS)
        << key << " " << name;
  } else {
    ::RegDeleteValueA(opened.get(), name.c_str());
  }
}

SavedValue::SavedValue(HKEY root, std::string key, std::string name)
    : root_(root),
      key_(std::move(key)),
      name_(std::move(name)),
      saved_(ReadRaw(root_, key_, name_)) {}

SavedValue::~SavedValue() { Write(saved_); }

ProgramsValue::ProgramsValue() : SavedValue(HKEY_CURRENT_USER, kShellFolders, "Programs") {}

bool KeyExists(HKEY root, const std::string& key) {
  winlib::RegKey h;
  return ::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, h.receive()) == ERROR_SUCCESS;
}

bool ValueExists(HKEY root, const std::string& key, const std::string& name) {
  winlib::RegKey h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, h.receive()) != ERROR_SUCCESS) return false;
  return ::RegQueryValueExA(h.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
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
  WriteRaw(root, key, name, RawText(REG_SZ, value));
}

void DeleteKeyTree(HKEY root, const std::string& key) {
  winlib::RegKey h;
  if (::RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, h.receive()) == ERROR_SUCCESS) {
    char child[256];
    for (;;) {
      DWORD length = sizeof child;
      if (::RegEnumKeyExA(h.get(), 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      DeleteKeyTree(h.get(), child);
    }
    h.reset();
  }
  ::RegDeleteKeyA(root, key.c_str());
}

}  // namespace testenv
