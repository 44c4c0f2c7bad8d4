/*
 * Checks the form of the DOS path before looking up a folder, then joins the two without checking
 * that the file exists.
 */
#include "pc/dos_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace pc {

namespace {

std::optional<std::filesystem::path> drive_c_folder() {
  // A variable that is set but empty counts as unset, so the search goes on to HOME, then to the
  // user's password entry.
  for (const char* variable : {"QX_DRIVE_C", "HOME"}) {
    const char* folder = std::getenv(variable);
    if (folder != nullptr && *folder != '\0') return std::filesystem::path(folder);
  }
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
    return std::filesystem::path(user->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> dos_path(std::string_view dos) {
  // The size test comes first to keep the indexing in range; "c:\" alone passes here and is
  // refused below for its empty name.
  if (dos.size() < 3 || (dos[0] != 'c' && dos[0] != 'C') || dos.substr(1, 2) != ":\\") {
    return std::nullopt;
  }
  const std::string_view name = dos.substr(3);
  // Only files in the root: the name may not lead into another folder.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  auto folder = drive_c_folder();
  if (!folder) return std::nullopt;
  return *folder / std::string(name);
}

}  // namespace pc
