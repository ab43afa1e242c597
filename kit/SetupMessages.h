#pragma once
// Texts of Setup's boxes that the kit checker quotes when it says what Setup will do with a
// kit, so that its findings name the very box the user will see.

namespace kit {

// The main archive named by ZipName is not there.
inline constexpr char kCouldNotLocateZipFile[] = "Could Not Locate Zip File";
// The archive component is asked to extract an archive that is not there.
inline constexpr char kNoZipFileSpecified[] = "Error - no zip file specified!";
// UNZDLL.DLL cannot be loaded, or is not a library of the interface Setup was built for.
inline constexpr char kUnzDllNotFound[] = "UNZDLL.DLL not found!";

}  // namespace kit
