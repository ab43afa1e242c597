#pragma once
// Registry fixtures for the Windows tests: the Start-menu Programs value pointed elsewhere for
// the length of a test, and small helpers to make, read and remove keys and values.

#include <windows.h>

#include <string>
#include <vector>

namespace testenv {

// Points HKEY_CURRENT_USER ...\Explorer\Shell Folders "Programs" somewhere else for the life
// of the object and puts back what was there (value, type, or its absence). Other test
// programs change the same value, so tests using it take the "shellfolders" lock.
class ProgramsValue {
 public:
  ProgramsValue();
  ~ProgramsValue();
  ProgramsValue(const ProgramsValue&) = delete;
  ProgramsValue& operator=(const ProgramsValue&) = delete;
  void Set(const std::string& folder);
  void SetNumber(DWORD number);  // a value of the wrong type

 private:
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

bool KeyExists(HKEY root, const std::string& key);
bool ValueExists(HKEY root, const std::string& key, const std::string& name);
// The REG_SZ value, or "<absent>".
std::string StringValue(HKEY root, const std::string& key, const std::string& name);
// Writes a REG_SZ, making the key; fails the test when the key cannot be made.
void SetValue(HKEY root, const std::string& key, const std::string& name,
              const std::string& value);
// Removes the key with all its subkeys; nothing when it is absent.
void DeleteKeyTree(HKEY root, const std::string& key);

}  // namespace testenv
