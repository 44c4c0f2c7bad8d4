/*
 * Answers questions about serio ports from the folders, links and small files under the sysfs
 * root, reading them afresh on each call. The lookups that return a Port build a path and leave
 * the reading to port_at, so they agree on what counts as a port. Things that are absent show as
 * an empty string, an empty list or nullopt.
 */
#include "serio/sysfs.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>

namespace serio {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSerioRaw = "serio_raw";
constexpr const char* kTranslatingType = "06";  // SERIO_8042_XL
constexpr const char* kPlainType = "01";        // SERIO_8042, also a userio port's default

// A file that cannot be read gives an empty string, the same as an empty first line.
std::string first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

// Entries of a folder whose names start with `prefix`, sorted as the kernel numbers them.
std::vector<fs::path> entries(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code error;
  // With the error code passed in, a folder that does not exist gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  // Comparing the length of the tail before its text puts serio2, (1, "2"), ahead of serio10, (2,
  // "10"); plain text order would reverse them.
  auto number = [&](const fs::path& p) {
    std::string tail = p.filename().string().substr(prefix.size());
    return std::make_pair(tail.size(), tail);
  };
  std::sort(found.begin(), found.end(),
            [&](const fs::path& a, const fs::path& b) { return number(a) < number(b); });
  return found;
}

}  // namespace

std::optional<Port> Sysfs::port_at(const fs::path& device) const {
  std::error_code error;
  // Resolving links first makes the last path component the port's own name, even when the caller
  // came through a link called "device".
  fs::path real = fs::canonical(device, error);
  if (error || !fs::exists(real / "id" / "type")) return std::nullopt;
  Port port;
  port.name = real.filename().string();
  port.description = first_line(real / "description");
  port.type = first_line(real / "id" / "type");
  // An unbound port has no driver link; the failed read then leaves the driver empty and is no
  // error.
  fs::path driver = fs::read_symlink(real / "driver", error);
  if (!error) port.driver = driver.filename().string();
  return port;
}

std::optional<Port> Sysfs::port_of_node(const std::string& node) const {
  std::error_code error;
  fs::path real = fs::canonical(node, error);
  // A path that does not resolve is judged by its name as given. A link to /dev/serio_raw1
  // resolves to that name and is looked up as class/misc/serio_raw1/device.
  std::string name = (error ? fs::path(node) : real).filename().string();
  if (!name.starts_with(kSerioRaw)) return std::nullopt;
  return port_at(root_ / "class" / "misc" / name / "device");
}

std::vector<RawNode> Sysfs::serio_raw_nodes() const {
  std::vector<RawNode> nodes;
  for (const auto& misc : entries(root_ / "class" / "misc", kSerioRaw))
    if (auto port = port_at(misc / "device"))
      nodes.push_back({"/dev/" + misc.filename().string(), *port});
  return nodes;
}

std::vector<Port> Sysfs::ports() const {
  std::vector<Port> found;
  // An empty name makes port_folder return the folder that holds all the ports.
  for (const auto& device : entries(port_folder(""), "serio"))
    if (auto port = port_at(device)) found.push_back(*port);
  return found;
}

std::optional<Port> Sysfs::port(const std::string& name) const {
  return port_at(port_folder(name));
}

std::string Sysfs::serio_raw_node_of(const std::string& port) const {
  auto found = entries(port_folder(port) / "misc", kSerioRaw);
  return found.empty() ? "" : "/dev/" + found.front().filename().string();
}

std::optional<bool> Sysfs::is_serio_raw_device(dev_t device) const {
  const fs::path numbers = root_ / "dev" / "char";
  std::error_code error;
  if (!fs::is_directory(numbers, error)) return std::nullopt;
  // Device 10:57, for example, is looked up as dev/char/10:57, whose link target ends in the
  // device's name. A missing link means false; only a missing dev/char folder means unknown.
  fs::path entry = fs::read_symlink(
      numbers / (std::to_string(major(device)) + ":" + std::to_string(minor(device))), error);
  return !error && entry.filename().string().starts_with(kSerioRaw);
}

bool Sysfs::has_driver(const std::string& name) const {
  std::error_code error;
  return fs::is_directory(root_ / "bus" / "serio" / "drivers" / name, error);
}

fs::path Sysfs::port_folder(const std::string& name) const {
  return root_ / "bus" / "serio" / "devices" / name;
}

std::optional<bool> translates(const Port& port) {
  if (port.type == kTranslatingType) return true;
  if (port.type == kPlainType) return false;
  return std::nullopt;
}

std::string describe(const Port& port) {
  return port.description.empty() ? port.name : port.name + " (" + port.description + ")";
}

}  // namespace serio
