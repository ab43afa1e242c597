#pragma once
// Registry fixtures for the Windows tests: a value saved as stored and put back when the test
// is done, the Start-menu Programs value pointed elsewhere for the length of a test, and small
// helpers to make, read and remove keys and values.

#include <windows.h>

#include <string>
#include <vector>

namespace testenv {

// A registry value exactly as stored: its type and bytes, or its absence.
struct RawValue {
  bool present = false;
  DWORD type = 0;
  std::vector<BYTE> data;

  std::string Text() const;  // REG_SZ data without its terminating zero
};
// Text of the type (REG_SZ, REG_EXPAND_SZ) with its terminating zero, as the system stores it.
RawValue RawText(DWORD type, const std::string& text);
RawValue RawNumber(DWORD number);  // REG_DWORD

// The value as stored; absent when the key or the value is.
RawValue ReadRaw(HKEY root, const std::string& key, const std::string& name);
// Stores Value, making the key; an absent Value removes the value. Fails the test when the
// key cannot be made or the value not written.
void WriteRaw(HKEY root, const std::string& key, const std::string& name, const RawValue& value);

// Saves one value as stored (type and data, or its absence) and puts that back when it goes,
// so a test may change or remove the value meanwhile.
class SavedValue {
 public:
  SavedValue(HKEY root, std::string key, std::string name);
  ~SavedValue();
  SavedValue(const SavedValue&) = delete;
  SavedValue& operator=(const SavedValue&) = delete;

  void Write(const RawValue& value) { WriteRaw(root_, key_, name_, value); }
  void SetString(const std::string& text) { Write(RawText(REG_SZ, text)); }
  void SetNumber(DWORD number) { Write(RawNumber(number)); }  // for a value of the wrong type
  void Delete() { Write(RawValue{}); }

 private:
  HKEY root_;
  std::string key_;
  std::string name_;
  RawValue saved_;
};

// HKEY_CURRENT_USER ...\Explorer\Shell Folders "Programs", saved for the life of the object so
// that a test can point it somewhere else. Other test programs change the same value, so tests
// using it take the "shellfolders" lock.
class ProgramsValue : public SavedValue {
 public:
  ProgramsValue();
};

bool KeyExists(HKEY root, const std::string& key);
bool ValueExists(HKEY root, const std::string& key, const std::string& name);
// The REG_SZ value, or "<absent>".
std::string StringValue(HKEY root, const std::string& key, const std::string& name);
// Writes a REG_SZ, making the key (WriteRaw).
void SetValue(HKEY root, const std::string& key, const std::string& name,
              const std::string& value);
// Removes the key with all its subkeys; nothing when it is absent.
void DeleteKeyTree(HKEY root, const std::string& key);

}  // namespace testenv
