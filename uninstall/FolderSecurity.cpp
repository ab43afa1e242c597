#include "uninstall/FolderSecurity.h"

#include <aclapi.h>

#include "winlib/Error.h"
#include "winlib/Owner.h"

namespace {

using Sid = std::vector<BYTE>;

[[noreturn]] void Fail(const char* call, const std::string& arg = "") {
  throw winlib::Error(winlib::CallFailed(call, arg, ::GetLastError()));
}

Sid WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  DWORD size = SECURITY_MAX_SID_SIZE;
  Sid sid(size);
  if (!::CreateWellKnownSid(type, nullptr, sid.data(), &size)) Fail("CreateWellKnownSid");
  sid.resize(size);
  return sid;
}

Sid TokenUserSid() {
  winlib::Handle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.receive())) {
    Fail("OpenProcessToken");
  }
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    Fail("GetTokenInformation");
  }
  auto* sid = static_cast<BYTE*>(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
  return Sid(sid, sid + ::GetLengthSid(sid));
}

}  // namespace

bool RunsElevated() {
  Sid administrators = WellKnownSid(WinBuiltinAdministratorsSid);
  BOOL member = FALSE;
  return ::CheckTokenMembership(nullptr, administrators.data(), &member) && member;
}

std::vector<BYTE> PrivateFolderSecurity(bool elevated) {
  // The user's SID is left out of an elevated run's folder: the same user without elevation
  // has it too, and is who the folder must be kept from.
  std::vector<Sid> trustees;
  if (elevated) {
    trustees = {WellKnownSid(WinBuiltinAdministratorsSid), WellKnownSid(WinLocalSystemSid)};
  } else {
    trustees = {TokenUserSid()};
  }
  DWORD aclSize = sizeof(ACL);
  for (const Sid& sid : trustees) {
    aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + static_cast<DWORD>(sid.size());
  }
  std::vector<DWORD> acl((aclSize + sizeof(DWORD) - 1) / sizeof(DWORD));  // ACLs are DWORD-aligned
  auto* dacl = reinterpret_cast<ACL*>(acl.data());
  if (!::InitializeAcl(dacl, aclSize, ACL_REVISION)) Fail("InitializeAcl");
  for (Sid& sid : trustees) {
    if (!::AddAccessAllowedAceEx(dacl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                 FILE_ALL_ACCESS, sid.data())) {
      Fail("AddAccessAllowedAceEx");
    }
  }

  SECURITY_DESCRIPTOR absolute;
  if (!::InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION)) {
    Fail("InitializeSecurityDescriptor");
  }
  if (!::SetSecurityDescriptorDacl(&absolute, TRUE, dacl, FALSE)) Fail("SetSecurityDescriptorDacl");
  if (!::SetSecurityDescriptorControl(&absolute, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    Fail("SetSecurityDescriptorControl");
  }
  // Without an owner the token's default one is used: the user, or for an elevated token
  // usually Administrators already; said here so that it does not depend on the token.
  if (elevated && !::SetSecurityDescriptorOwner(&absolute, trustees[0].data(), FALSE)) {
    Fail("SetSecurityDescriptorOwner");
  }
  // The self-relative form holds its SIDs and ACL in one block, so it outlives the buffers
  // above and may be moved.
  DWORD size = 0;
  ::MakeSelfRelativeSD(&absolute, nullptr, &size);
  std::vector<BYTE> descriptor(size);
  if (!::MakeSelfRelativeSD(&absolute, descriptor.data(), &size)) Fail("MakeSelfRelativeSD");
  return descriptor;
}

void ApplyDacl(const std::string& file, const std::vector<BYTE>& descriptor) {
  auto* sd = const_cast<BYTE*>(descriptor.data());
  BOOL present = FALSE, defaulted = FALSE;
  ACL* dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) Fail("GetSecurityDescriptorDacl");
  DWORD error = ::SetNamedSecurityInfoA(const_cast<char*>(file.c_str()), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, dacl, nullptr);
  if (error != ERROR_SUCCESS) {
    throw winlib::Error(winlib::CallFailed("SetNamedSecurityInfoA", file, error));
  }
}
