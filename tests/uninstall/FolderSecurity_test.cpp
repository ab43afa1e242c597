// The descriptor a relay folder is made with, read back through the system's own accessors.
// Wine keeps no descriptor for files (it reports one made from the Unix permission bits), so
// what the folder finally carries is read back in the end-to-end tests; here is what is asked.
#include "uninstall/FolderSecurity.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/uninstall/Sids.h"
#include "winlib/Owner.h"

namespace {

using uninstall_test::ProcessUser;
using uninstall_test::Sid;
using uninstall_test::SidBytes;
using uninstall_test::WellKnown;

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
    EXPECT_EQ(SidBytes(owner), c.owner);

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
      EXPECT_EQ(SidBytes(&allowed->SidStart), c.trustees[i]);
    }
  }
}

}  // namespace
