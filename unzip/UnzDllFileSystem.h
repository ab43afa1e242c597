#pragma once
// The file system UNZDLL.DLL extracts through. The library links one definition: the real
// Win32 one (UnzDllFileSystem.cpp), or, in a test build of the library, one that fails on
// purpose so that the fault path of the interface can be seen from the installer's side.

#include "unzip/FileSystem.h"

namespace unzip {
FileSystem& DllFileSystem();
}
