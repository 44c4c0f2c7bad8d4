// A fuzzer's bytes as a command line: the arguments split at each NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> split_arguments(const uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      arg.push_back(static_cast<char>(data[i]));
    } else {
      args.push_back(arg);
      arg.clear();
    }
  }
  if (size > 0) args.push_back(arg);
  return args;
}
