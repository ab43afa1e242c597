#pragma once
// Security identifiers as bytes, for the tests that read a descriptor back and compare its
// entries with the principals they expect.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "winlib/Owner.h"

namespace uninstall_test {

using Sid = std::vector<BYTE>;

// The SID's bytes; empty for no SID.
inline Sid SidBytes(PSID sid) {
  if (sid == nullptr) return {};
  auto* bytes = static_cast<BYTE*>(sid);
  return Sid(bytes, bytes + ::GetLengthSid(sid));
}

inline Sid WellKnown(WELL_KNOWN_SID_TYPE type) {
  DWORD size = SECURITY_MAX_SID_SIZE;
  Sid sid(size);
  EXPECT_TRUE(::CreateWellKnownSid(type, nullptr, sid.data(), &size));
  sid.resize(size);
  return sid;
}

// The user the test program runs as.
inline Sid ProcessUser() {
  winlib::Handle token;
  EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.receive()));
  BYTE buffer[256];
  DWORD size = 0;
  EXPECT_TRUE(::GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size));
  return SidBytes(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

}  // namespace uninstall_test
