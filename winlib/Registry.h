#pragma once
// TRegistry: one registry key at a time below a root, in the manner of the toolkit class the
// programs were designed around. Opening failures are reported as false; reading a value of
// the wrong type and a failed write raise winlib::Error with the product's texts.
//
// RegistryReader: a key opened for reading with wide names, in the view of the registry the
// caller asks for, for callers that gather folders from the registry and go on past whatever
// they cannot read.

#include <windows.h>

#include <string>
#include <vector>

#include "winlib/Owner.h"

namespace winlib {

class TRegistry {
 public:
  // Access asked for by OpenKey; OpenKeyReadOnly always asks for KEY_READ.
  explicit TRegistry(REGSAM access = KEY_ALL_ACCESS) : access_(access) {}

  HKEY RootKey() const { return root_; }
  // Changing the root closes the current key.
  void SetRootKey(HKEY root);

  // Opens Key below the root (or below the current key when Key does not start with "\"),
  // creating it and any missing parents when CanCreate is set. False when the key cannot
  // be opened; the current key is then unchanged.
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens Key with KEY_READ, never creating it.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();

  bool ValueExists(const std::string& name) const;
  // The value as text. Missing value (or no open key): empty text. A value of a type other
  // than REG_SZ or REG_EXPAND_SZ raises "Invalid data type for '<name>'". REG_EXPAND_SZ is
  // returned as stored, unexpanded.
  std::string ReadString(const std::string& name) const;
  // Writes a REG_SZ with its terminating zero counted; on failure (no open key, no right)
  // raises "Failed to set data for '<name>'".
  void WriteString(const std::string& name, const std::string& value);
  // Writes a REG_DWORD; fails as WriteString does.
  void WriteInteger(const std::string& name, DWORD value);
  // Deletes Key with its values and all its subkeys, each subkey before its parent. Key is
  // relative to the root when it starts with "\" or no key is open, else to the current key.
  bool DeleteKey(const std::string& key);
  bool DeleteValue(const std::string& name);

 private:
  HKEY BaseFor(const std::string& key) const;

  HKEY root_ = HKEY_CURRENT_USER;
  REGSAM access_;
  RegKey current_;
};

class RegistryReader {
 public:
  // Opens Path below Parent with KEY_READ and View (KEY_WOW64_64KEY, KEY_WOW64_32KEY, or 0 for
  // the process's own view). A key that cannot be opened reads as one without values or
  // subkeys; opened() tells.
  RegistryReader(HKEY parent, const std::wstring& path, REGSAM view = 0);

  bool opened() const { return static_cast<bool>(key_); }
  HKEY get() const { return key_.get(); }

  // The value as text, up to its first zero: REG_SZ, or REG_EXPAND_SZ taken unexpanded.
  // Empty when the value is missing or is not text.
  std::wstring ReadText(const std::wstring& name) const;
  // The names of every value, and of every subkey, in the order the system lists them.
  std::vector<std::wstring> ValueNames() const;
  std::vector<std::wstring> SubkeyNames() const;

 private:
  RegKey key_;
};

}  // namespace winlib
