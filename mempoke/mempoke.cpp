// MEMPOKE: writes the address/value pairs of its command line into the QX's RAM. Addresses 256 to
// 511 are the QX's high RAM, 0 to 255 there. Pairs go out in order and the first bad one stops the
// run, so every pair before it stays written.
#include "mempoke/mempoke.h"

#include <cstring>

#include "qxio/qxio.h"

char revision[8] = "V2.00a";

namespace {

constexpr int16_t max_digits = 3;
constexpr int16_t last_address = 511;
constexpr int16_t first_high_address = 256;
constexpr int16_t last_data = 255;

constexpr int exit_ok = 0;
constexpr int exit_rejected = 16;

int usage() {
  con_printf("\nSyntax error - ");
  con_printf("\nMEMPOKE program\n");
  con_printf("\nSyntax is MEMPOKE a1 d1 a2 d2\n");
  con_printf("Where a1..an are addresses and\n");
  con_printf("and d1..dn are data values to be written\n");
  return exit_rejected;
}

// The index of the next address from `index` on: switches stand where an address would, and are
// applied already. `argc` when there is none.
int next_address(int argc, char* argv[], int index) {
  while (index < argc && argv[index][0] == '-') ++index;
  return index;
}

// getvalue without its message: -1 for a text too long as for anything else that is no number.
int16_t number_in(const char* pNumber, int16_t maxdigits) {
  const size_t numdigits = std::strlen(pNumber);
  // Only a plain decimal number names a location: a typo must not write somewhere else.
  if (numdigits == 0 || numdigits > static_cast<size_t>(maxdigits)) return -1;
  int16_t total = 0;
  for (size_t i = 0; i < numdigits; ++i) {
    char c = pNumber[i];
    if (c < '0' || c > '9') return -1;
    total = static_cast<int16_t>(total * 10 + (c - '0'));
  }
  return total;
}

enum class walk_end { done, rejected, lone_address };

// Walks the pairs in command-line order and stops at the first that fails its checks. With
// `apply` it prints each message and writes each accepted pair before it looks at the next;
// without, it only finds where the walk ends. An address with nothing after it ends the walk too,
// where the walk reaches it.
walk_end walk(int argc, char* argv[], bool apply) {
  for (int index = next_address(argc, argv, 1); index < argc;
       index = next_address(argc, argv, index + 2)) {
    if (index + 1 >= argc) return walk_end::lone_address;
    // Both are parsed before either is tested, so each too-long one says so. The argument after
    // an address is its value, also one that begins with '-'.
    const auto parse = apply ? getvalue : number_in;
    int16_t address = parse(argv[index], max_digits);
    int16_t data = parse(argv[index + 1], max_digits);
    if (address < 0 || address > last_address) {
      if (apply) con_printf("\nAddress error");
      return walk_end::rejected;
    }
    if (data < 0 || data > last_data) {
      if (apply) con_printf("\nData error");
      return walk_end::rejected;
    }
    if (!apply) continue;
    con_printf("\nWriting %d to location %d", data, address);
    if (address < first_high_address) {
      write_ram(static_cast<char>(address), static_cast<char>(data));
    } else {
      write_high_ram(static_cast<char>(address - first_high_address), static_cast<char>(data));
    }
  }
  return walk_end::done;
}

}  // namespace

const char* mempoke_taken_as(int argc, char* argv[], int index) {
  for (int address = next_address(argc, argv, 1); address <= index;
       address = next_address(argc, argv, address + 2)) {
    if (address == index) return "an address";
    if (address + 1 == index) return "a value";
  }
  return nullptr;
}

bool mempoke_usage_error(int argc, char* argv[]) {
  // Switches count here: they have not been read yet.
  if (argc < 3) return true;
  // A lone address is a usage error only where the walk would reach it: a bad pair before it
  // ends the run with its own message, after the pairs before it are written.
  return walk(argc, argv, false) == walk_end::lone_address;
}

int16_t getvalue(const char* pNumber, int16_t maxdigits) {
  if (std::strlen(pNumber) > static_cast<size_t>(maxdigits)) {
    con_printf("\nToo many digits");
    return -1;
  }
  return number_in(pNumber, maxdigits);
}

int mempoke_main(int argc, char* argv[]) {
  if (mempoke_usage_error(argc, argv)) return usage();
  set_io_parameters(argc, argv);
  if (verbose) print_revision_lines("MEMPOKE", revision);
  return walk(argc, argv, true) == walk_end::done ? exit_ok : exit_rejected;
}
