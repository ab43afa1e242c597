// The descriptor a relay folder is made with, read back through the system's own accessors.
// Wine keeps no descriptor for files (it reports one made from the Unix permission bits), so
// what the folder finally carries is read back in the end-to-end tests; here is what is asked.
#include "uninstall/FolderSecurity.h"

#include <gtest/gtest.h>

#include <vector>

#include "winlib/Owner.h"

namespace {

using Sid = std::vector<BYTE>;

Sid WellKnown(WELL_KNOWN_SID_TYPE type) {
  DWORD size = SECURITY_MAX_SID_SIZE;
  Sid sid(size);
  EXPECT_TRUE(::CreateWellKnownSid(type, nullptr, sid.data(), &size));
  sid.resize(size);
  return sid;
}

Sid ProcessUser() {
  winlib::Handle token;
  EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.receive()));
  BYTE buffer[256];
  DWORD size = 0;
  EXPECT_TRUE(::GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size));
  auto* sid = static_cast<BYTE*>(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
  return Sid(sid, sid + ::GetLengthSid(sid));
}

Sid Copy(PSID sid) {
  if (sid == nullptr) return {};
  auto* bytes = static_cast<BYTE*>(sid);
  return Sid(bytes, bytes + ::GetLengthSid(sid));
}

TEST(PrivateFolderSecurityTest, GrantsOnlyTheRunsOwnPrincipalsAndInheritsNothing) {
  struct Case {
    const char* name;
    bool elevated;
    std::vector<Sid> trustees;
    Sid owner;  // empty: left to the token's default
  };
  const Sid user = ProcessUser();
  const Sid administrators = WellKnown(WinBuiltinAdministratorsSid);
  const Case cases[] = {
      {"run by the user", false, {user}, {}},
      {"elevated run", true, {administrators, WellKnown(WinLocalSystemSid)}, administrators},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> descriptor = PrivateFolderSecurity(c.elevated);
    PSECURITY_DESCRIPTOR sd = descriptor.data();
    ASSERT_TRUE(::IsValidSecurityDescriptor(sd));

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing comes from the temporary folder";

    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    ASSERT_TRUE(::GetSecurityDescriptorOwner(sd, &owner, &defaulted));
    EXPECT_EQ(Copy(owner), c.owner);

    BOOL present = FALSE;
    ACL* dacl = nullptr;
    ASSERT_TRUE(::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl != nullptr) << "a missing DACL would grant everyone everything";
    ASSERT_EQ(dacl->AceCount, c.trustees.size());
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      SCOPED_TRACE(i);
      void* ace = nullptr;
      ASSERT_TRUE(::GetAce(dacl, i, &ace));
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
      EXPECT_EQ(allowed->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)
          << "passed on to what is made inside, not itself inherited";
      EXPECT_EQ(allowed->Mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
      EXPECT_EQ(Copy(&allowed->SidStart), c.trustees[i]);
    }
  }
}

}  // namespace
