#pragma once
// The security of a folder that belongs to one run of the uninstaller. The copy runs with the
// user's highest rights from below the temporary folder, where every program of the user may
// write; its folder is therefore made with a descriptor of its own instead of the one it would
// inherit there.

#include <windows.h>

#include <string>
#include <vector>

// Whether the process token holds Administrators as an enabled group (CheckTokenMembership):
// an elevated run, or a system without UAC. A filtered token holds it for deny only.
bool RunsElevated();

// A self-relative security descriptor whose DACL is protected (nothing is inherited from the
// parent) and grants full access, passed on to the files and folders made inside, to the
// token's user alone; when Elevated, to Administrators and SYSTEM alone, with Administrators
// as owner, so a process of the same user without elevation can neither enter the folder nor
// change its DACL. Raises "<call>(): <system text>" when the system cannot build it.
std::vector<BYTE> PrivateFolderSecurity(bool elevated);

// Gives File the DACL of Descriptor, protected (SetNamedSecurityInfoA). CopyFileA makes a file
// with what its new folder passes on; setting it again does not depend on that. Raises
// "SetNamedSecurityInfoA(<file>): <system text>".
void ApplyDacl(const std::string& file, const std::vector<BYTE>& descriptor);
