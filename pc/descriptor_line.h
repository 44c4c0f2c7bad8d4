// What the lines to a simulator's socket and to a real QX's device node share: a descriptor that
// brings the QX's bytes, and the loss of it, told once, after which nothing is on the line.
#pragma once

#include <string>
#include <vector>

#include "pc/line.h"

namespace pc {

class DescriptorLine : public Line {
 public:
  ~DescriptorLine() override;
  DescriptorLine(const DescriptorLine&) = delete;
  DescriptorLine& operator=(const DescriptorLine&) = delete;

  void receive(std::vector<uint8_t>& out) override;
  int fd() const override { return fd_; }
  bool connected() const override { return fd_ >= 0; }

 protected:
  // `what` names the far end in the message of its loss: "the QX simulator", "the QX".
  DescriptorLine(int fd, std::string path, const char* what, const char* closed)
      : fd_(fd), path_(std::move(path)), what_(what), closed_(closed) {}
  void lost(const char* why);
  // The loss as an errno tells it; 0 is the far end closing.
  void lost(int error);

  int fd_;

 private:
  std::string path_;
  const char* what_;
  const char* closed_;  // why, when the far end closed
};

}  // namespace pc
