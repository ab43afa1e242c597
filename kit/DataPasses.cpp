#include "kit/DataPasses.h"

#include "kit/ConfigKeys.h"
#include "kit/FileBaseName.h"
#include "kit/NameRules.h"

namespace kit {

std::string DataPass::Refusal() const {
  if (archive.empty()) return {};
  // A folder name is one part of a path (FileBaseName ends it at every separator), but it is
  // read as Windows reads it: "...zip" gives "..", ".. .zip" gives ".. ", which is ".." too,
  // and "CON.zip" the device CON.
  for (const std::string* name : {&made, &tested, &filled}) {
    if (const char* problem = DataFolderNameProblem(*name)) {
      return std::string("the ") + key + " setting \"" + archive + "\" names the folder \"" +
             *name + "\", which " + problem + ", so it is not a folder inside the install folder";
    }
  }
  return {};
}

DataPass DontReplacePass(const std::string& archive) {
  std::string named = FileBaseName(archive);
  return {2, kDontReplaceKey, archive, "Data", named, named};
}

DataPass DontReplace2Pass(const std::string& archive) {
  std::string named = FileBaseName(archive);
  return {3, kDontReplace2Key, archive, named, named, "Reports"};
}

}  // namespace kit
