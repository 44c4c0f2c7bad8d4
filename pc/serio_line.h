// The line to a real QX on a PC's PS/2 keyboard port, through the kernel's serio_raw driver. What
// the device node gives is the controller's output: in set 1 when the 8042 translates (the port's
// id/type 06), the keyboard's own set 2 in its direct mode (01). The kernel says which; the
// environment's QX_SERIO_TRANSLATED only overrides it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "pc/descriptor_line.h"
#include "serio/sysfs.h"

namespace pc {

// The mode a node is taken in, and the one line that tells the user so.
struct SerioMode {
  bool translated;
  std::string notice;
};
// `port` is what the kernel has behind `node`, if anything; `override` the value of
// QX_SERIO_TRANSLATED (null or empty when unset: 0 for direct mode, anything else translated).
SerioMode serio_mode(const std::string& node, const std::optional<serio::Port>& port,
                     const char* override);

// What to do about a node that is not there: the serio_raw nodes there are and their ports, or the
// ports serio_raw could be bound to.
std::string missing_node_advice(const serio::Sysfs& sysfs);

class SerioLine final : public DescriptorLine {
 public:
  // Opens the device node, takes it for this program alone (flock: a program that has it open
  // holds it, and another waits its turn up to `wait`, saying once that it waits), and finds its
  // mode. On failure `why` holds one line saying which node, why, and what to do. `notice` gets
  // the line that tells the mode.
  static std::unique_ptr<SerioLine> open(const std::string& path, const serio::Sysfs& sysfs,
                                         const char* override, std::chrono::milliseconds wait,
                                         std::string& why, std::string& notice);

  void send(uint8_t byte) override;
  bool translated() const override { return translated_; }

 private:
  SerioLine(int fd, std::string path, bool translated)
      : DescriptorLine(fd, std::move(path), "the QX", "the device went away"),
        translated_(translated) {}

  bool translated_;
};

}  // namespace pc
