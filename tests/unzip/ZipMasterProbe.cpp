// A stand-in for Setup.exe in the component's tests: it runs one TZipMaster::Extract as the
// install procedure would and records what a caller could see afterwards.
//   zipmaster_probe ARCHIVE BASEDIR overwrite|update RESULTFILE
// RESULTFILE gets two lines: ExtractedCount and the current folder after the call. The
// component's boxes are answered by the test.

#include <windows.h>

#include <cstdio>
#include <string>

#include "setup/ZipMaster.h"
#include "winlib/ui/Application.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  // No winlib::RestrictDllSearch() here, unlike Setup.exe: the component has to keep a
  // library in the current folder or on PATH out by itself.
  winlib::ui::Application.SetTitle("Setup");
  TZipMaster ZipMaster1;
  ZipMaster1.ZipFilename = argv[1];
  ZipMaster1.ExtrBaseDir = argv[2];
  ZipMaster1.ExtrOptions = {};
  if (std::string(argv[3]) == "update") {
    ZipMaster1.ExtrOptions.Include(ExtrUpdate);
  } else {
    ZipMaster1.ExtrOptions.Include(ExtrOverWrite);
  }
  ZipMaster1.ExtrOptions.Include(ExtrDirNames);
  ZipMaster1.Extract();

  char folder[MAX_PATH] = "";
  ::GetCurrentDirectoryA(MAX_PATH, folder);
  FILE* out = std::fopen(argv[4], "w");
  if (out == nullptr) return 3;
  std::fprintf(out, "%d\n%s\n", ZipMaster1.ExtractedCount(), folder);
  std::fclose(out);
  return 0;
}
