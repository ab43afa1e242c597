#include "winlib/Registry.h"

#include <vector>

#include "winlib/Error.h"

namespace winlib {
namespace {

std::string Relative(const std::string& key) {
  return (!key.empty() && key[0] == '\\') ? key.substr(1) : key;
}

// Deletes the subkeys of `key` depth first, then `key` itself. RegDeleteKeyA refuses a key
// that still has subkeys, so the order matters.
bool DeleteTree(HKEY parent, const std::string& name) {
  RegKey key;
  if (::RegOpenKeyExA(parent, name.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE,
                      key.receive()) == ERROR_SUCCESS) {
    std::vector<std::string> children;
    char child[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = sizeof child;
      if (::RegEnumKeyExA(key.get(), index, child, &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
        break;
      }
      children.emplace_back(child, length);
    }
    for (const std::string& c : children) DeleteTree(key.get(), c);
  }
  key.reset();
  return ::RegDeleteKeyA(parent, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  root_ = root;
}

HKEY TRegistry::BaseFor(const std::string& key) const {
  bool absolute = !key.empty() && key[0] == '\\';
  return (absolute || !current_) ? root_ : current_.get();
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  HKEY base = BaseFor(key);
  std::string path = Relative(key);
  RegKey opened;
  LONG status;
  if (canCreate && !path.empty()) {
    status = ::RegCreateKeyExA(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_,
                               nullptr, opened.receive(), nullptr);
  } else {
    status = ::RegOpenKeyExA(base, path.c_str(), 0, access_, opened.receive());
  }
  if (status != ERROR_SUCCESS) return false;
  current_ = std::move(opened);
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  HKEY base = BaseFor(key);
  RegKey opened;
  if (::RegOpenKeyExA(base, Relative(key).c_str(), 0, KEY_READ, opened.receive()) !=
      ERROR_SUCCESS) {
    return false;
  }
  current_ = std::move(opened);
  return true;
}

void TRegistry::CloseKey() { current_.reset(); }

bool TRegistry::ValueExists(const std::string& name) const {
  if (!current_) return false;
  return ::RegQueryValueExA(current_.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS;
}

std::string TRegistry::ReadString(const std::string& name) const {
  if (!current_) return {};
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExA(current_.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw Error(Format("Invalid data type for '%s'", name));
  }
  // The value may change between the two calls; grow and ask again until it fits.
  std::vector<char> data(size + 1);
  for (;;) {
    DWORD capacity = static_cast<DWORD>(data.size() - 1);
    LONG status = ::RegQueryValueExA(current_.get(), name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &capacity);
    if (status == ERROR_MORE_DATA) {
      data.resize(capacity + 1);
      continue;
    }
    if (status != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      throw Error(Format("Invalid data type for '%s'", name));
    }
    data[capacity] = '\0';
    return std::string(data.data());  // stops at the stored terminating zero
  }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  LONG status = ERROR_INVALID_HANDLE;
  if (current_) {
    status = ::RegSetValueExA(current_.get(), name.c_str(), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
  }
  if (status != ERROR_SUCCESS) throw Error(Format("Failed to set data for '%s'", name));
}

void TRegistry::WriteInteger(const std::string& name, DWORD value) {
  LONG status = ERROR_INVALID_HANDLE;
  if (current_) {
    status = ::RegSetValueExA(current_.get(), name.c_str(), 0, REG_DWORD,
                              reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  if (status != ERROR_SUCCESS) throw Error(Format("Failed to set data for '%s'", name));
}

bool TRegistry::DeleteKey(const std::string& key) {
  return DeleteTree(BaseFor(key), Relative(key));
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!current_) return false;
  return ::RegDeleteValueA(current_.get(), name.c_str()) == ERROR_SUCCESS;
}

}  // namespace winlib

namespace winlib {

RegistryReader::RegistryReader(HKEY parent, const std::wstring& path, REGSAM view) {
  // Taken only when it opened: on a failure the slot holds nothing to close.
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | view, &opened) == ERROR_SUCCESS) {
    key_.reset(opened);
  }
}

std::wstring RegistryReader::ReadText(const std::wstring& name) const {
  if (!key_) return {};
  std::vector<wchar_t> data(MAX_PATH);
  // The value may grow between two calls; ask again until it fits.
  for (;;) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    LONG status = ::RegQueryValueExW(key_.get(), name.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &size);
    if (status == ERROR_MORE_DATA) {
      data.resize(size / sizeof(wchar_t) + 2);
      continue;
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    // The stored text need not end with a zero.
    data[size / sizeof(wchar_t)] = L'\0';
    return std::wstring(data.data());
  }
}

std::vector<std::wstring> RegistryReader::ValueNames() const {
  std::vector<std::wstring> names;
  if (!key_) return names;
  // A value's name may be 16,383 characters long: a shorter buffer would end the listing at
  // the first long name and leave out every value after it.
  std::vector<wchar_t> name(16384);
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    if (::RegEnumValueW(key_.get(), index, name.data(), &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name.data(), length);
  }
  return names;
}

std::vector<std::wstring> RegistryReader::SubkeyNames() const {
  std::vector<std::wstring> names;
  if (!key_) return names;
  wchar_t name[256];  // a key's name is at most 255 characters
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (::RegEnumKeyExW(key_.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace winlib
