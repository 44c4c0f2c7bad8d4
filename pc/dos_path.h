// Drive C of the programs: a DOS path "c:\NAME" names the file NAME in the folder given by
// QX_DRIVE_C, by default the user's home folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pc {

// The file on this machine for a DOS path in the root of drive C (drive letter in either case).
// Nothing when the path is not of that form (another drive, a subfolder, "." or "..") or no folder
// stands for drive C.
std::optional<std::filesystem::path> dos_path(std::string_view dos);

}  // namespace pc
