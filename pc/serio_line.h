// The line to a real QX on the PC's PS/2 keyboard port, through the kernel's serio_raw driver: what
// the device node gives is the controller's output, which the 8042 has already translated to set 1
// unless the port is in its direct mode (QX_SERIO_TRANSLATED=0).
#pragma once

#include <memory>
#include <string>

#include "pc/descriptor_line.h"

namespace pc {

class SerioLine final : public DescriptorLine {
 public:
  // Opens the device node; on failure `why` holds one line saying which node, why, and what to do.
  static std::unique_ptr<SerioLine> open(const std::string& path, bool translated,
                                         std::string& why);

  void send(uint8_t byte) override;
  bool translated() const override { return translated_; }

 private:
  SerioLine(int fd, std::string path, bool translated)
      : DescriptorLine(fd, std::move(path), "the QX", "the device went away"),
        translated_(translated) {}

  bool translated_;
};

}  // namespace pc
