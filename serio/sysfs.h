// What the kernel tells in sysfs about its serio ports and serio_raw's device nodes. The root is
// /sys on a running system; tests point it at a tree of their own.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace serio {

struct Port {
  std::string name;         // serio0
  std::string description;  // i8042 KBD port
  std::string type;         // id/type: 06 an 8042 port that translates, 01 one that does not
  std::string driver;       // the bound driver (atkbd, serio_raw), empty for none
};

struct RawNode {
  std::string node;  // /dev/serio_raw1
  Port port;
};

class Sysfs {
 public:
  explicit Sysfs(std::filesystem::path root = "/sys") : root_(std::move(root)) {}

  // The port behind a serio_raw device node (a link to it is followed); nothing when the kernel
  // knows no serio_raw node of that name.
  std::optional<Port> port_of_node(const std::string& node) const;
  // serio_raw's nodes as the kernel has them now, by name.
  std::vector<RawNode> serio_raw_nodes() const;
  // Every serio port, by name.
  std::vector<Port> ports() const;
  // One port by name (serio2), as it is now.
  std::optional<Port> port(const std::string& name) const;
  // The node serio_raw made for a port bound to it, empty while there is none.
  std::string serio_raw_node_of(const std::string& port) const;
  // Whether the character device numbered `device` is one of serio_raw's nodes; nothing when the
  // kernel does not say (no sysfs).
  std::optional<bool> is_serio_raw_device(dev_t device) const;
  // Whether the serio driver of this name (serio_raw, atkbd) is in the kernel.
  bool has_driver(const std::string& name) const;
  // The port's folder, where its drvctl is written.
  std::filesystem::path port_folder(const std::string& name) const;

 private:
  std::optional<Port> port_at(const std::filesystem::path& device) const;

  std::filesystem::path root_;
};

// Whether a port of this type has the controller's translation to set 1; nothing when the type is
// neither an 8042 port's nor one that passes the keyboard's own codes.
std::optional<bool> translates(const Port& port);

// "serio0 (i8042 KBD port)"
std::string describe(const Port& port);

}  // namespace serio
