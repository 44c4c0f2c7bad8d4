/*
 * Drives a simulated QX on a clock moved by hand and records what it puts out. Bytes are handed
 * over by send or send_paced, run carries `now` from one due event to the next and appends to
 * `arrived`, and the remaining methods decode that record. Nothing here empties the record, so
 * they cover everything since the bench began.
 */
#include "bench.h"

#include <algorithm>

#include "ps2/ps2.h"

namespace qxsim::test {

void Bench::send(std::vector<uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    qx.receive(byte, now);
    // Only arrivals after this point count, so an ACK for an earlier byte cannot be taken for this
    // one's.
    size_t seen = arrived.size();
    Micros limit = now + 60ms;
    auto acked = [&] {
      return std::any_of(arrived.begin() + static_cast<long>(seen), arrived.end(),
                         [](const Arrival& a) { return a.byte == ps2::kAck; });
    };
    while (!acked() && qx.next_due() && *qx.next_due() <= limit) run(*qx.next_due());
    // Without an ACK the full 60 ms pass before the next byte.
    if (!acked()) now = limit;
  }
}

void Bench::send_paced(std::vector<uint8_t> bytes, Micros gap) {
  for (uint8_t byte : bytes) {
    qx.receive(byte, now);
    run(now + gap);
  }
}

void Bench::run(Micros until) {
  while (auto due = qx.next_due()) {
    if (*due > until) break;
    for (uint8_t byte : qx.take_due(*due)) arrived.push_back({*due, byte});
    now = std::max(now, *due);
  }
  // run(Micros::max()) plays out everything due and leaves the clock at the last event.
  if (until != Micros::max()) now = std::max(now, until);
}

std::string Bench::typed() const {
  std::string text;
  bool release = false, extended = false, shift = false;
  for (auto [at, byte] : arrived) {
    if (byte == ps2::kAck) continue;
    if (byte == ps2::kReleasePrefix) {
      release = true;
    } else if (byte == ps2::kExtendedPrefix) {
      extended = true;
    } else if (const ps2::Key* key = ps2::key_by_set2(byte, extended)) {
      if (key->role == ps2::Role::left_shift) {
        // A Shift code after a release prefix ends the shift; any other press is typed by the
        // state at that moment.
        shift = !release;
      } else if (!release && key->plain) {
        text += shift && key->shifted ? key->shifted : key->plain;
      }
      release = extended = false;
    }
  }
  return text;
}

std::vector<uint8_t> Bench::bytes() const {
  std::vector<uint8_t> out;
  for (auto [at, byte] : arrived) out.push_back(byte);
  return out;
}

std::vector<Micros> Bench::ack_times() const {
  std::vector<Micros> out;
  for (auto [at, byte] : arrived) {
    if (byte == ps2::kAck) out.push_back(at);
  }
  return out;
}

}  // namespace qxsim::test
