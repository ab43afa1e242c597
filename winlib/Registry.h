#pragma once
// TRegistry: one registry key at a time below a root, in the manner of the toolkit class the
// programs were designed around. Opening failures are reported as false; reading a value of
// the wrong type and a failed write raise winlib::Error with the product's texts.

#include <windows.h>

#include <string>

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

}  // namespace winlib
