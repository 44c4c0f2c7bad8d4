// Frames drawn on the wires as the device and the computer put them there, and read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "wires.h"

namespace {

using namespace wavetest;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;

Nanos after_all(const std::vector<Level>& levels) { return levels.back().at + 1s; }

TEST(Frames, EveryByteBothWaysReadsBackWithItsStart) {
  for (int byte = 0; byte < 256; ++byte) {
    for (char direction : {kFromDevice, kFromComputer}) {
      auto levels = drawn({{direction, static_cast<uint8_t>(byte), 1000us}});
      EXPECT_THAT(decoded(changes(levels), after_all(levels)),
                  ElementsAre(is_frame(direction, static_cast<uint8_t>(byte), 1000us)))
          << direction << " " << byte;
    }
  }
}

TEST(Frames, ALoneDeviceFrameEndsAtItsEleventhClock) {
  auto levels = drawn({{kFromDevice, 0x1C, 0us}});
  FrameDecoder decoder;
  std::optional<Frame> last;
  for (const Change& change : changes(levels))
    last = decoder.change(change.at, change.clk, change.data);
  ASSERT_TRUE(last);  // the rise after the stop bit ends it, with no twelfth edge to come
  EXPECT_EQ(last->byte, 0x1C);
}

TEST(Frames, DeviceFramesBackToBackKeepTheirBytes) {
  // A key's release as a keyboard sends it, one frame a millisecond.
  auto levels =
      drawn({{kFromDevice, 0x1C, 0us}, {kFromDevice, 0xF0, 1000us}, {kFromDevice, 0x1C, 2000us}});
  EXPECT_THAT(decoded(changes(levels), after_all(levels)),
              ElementsAre(is_frame(kFromDevice, 0x1C, 0us), is_frame(kFromDevice, 0xF0, 1000us),
                          is_frame(kFromDevice, 0x1C, 2000us)));
}

TEST(Frames, AConversationKeepsItsDirections) {
  auto levels = drawn({{kFromComputer, 0xAC, 0us},
                       {kFromDevice, 0xFA, 1300us},
                       {kFromComputer, 0x1D, 2400us},
                       {kFromDevice, 0xFA, 3700us},
                       {kFromDevice, 0x22, 4700us}});
  EXPECT_THAT(decoded(changes(levels), after_all(levels)),
              ElementsAre(is_frame('>', 0xAC, 0us), is_frame('<', 0xFA, 1300us),
                          is_frame('>', 0x1D, 2400us), is_frame('<', 0xFA, 3700us),
                          is_frame('<', 0x22, 4700us)));
}

TEST(Frames, TheFastestAndSlowestClocksRead) {
  for (Micros bit : {60us, 100us}) {
    auto levels = drawn({{'>', 0xED, 0us}, {'<', 0xFA, 2000us}}, Timing{bit});
    EXPECT_THAT(decoded(changes(levels), after_all(levels)),
                ElementsAre(is_frame('>', 0xED, 0us), is_frame('<', 0xFA, 2000us)));
  }
}

// ---- Faults, drawn or made by hand.

TEST(FrameFaults, WrongParityAndAMissingAckAreNamed) {
  auto levels = drawn({{'<', 0x34, 0us, Faults{} | Fault::parity},
                       {'>', 0xAD, 1000us, Faults{} | Fault::no_ack},
                       {'>', 0xAD, 3000us, Faults{} | Fault::parity}});
  EXPECT_THAT(decoded(changes(levels), after_all(levels)),
              ElementsAre(is_frame('<', 0x34, 0us, Faults{} | Fault::parity),
                          is_frame('>', 0xAD, 1000us, Faults{} | Fault::no_ack),
                          is_frame('>', 0xAD, 3000us, Faults{} | Fault::parity)));
}

// The wires of two device frames, 1C and FA, with the first one's levels changed by `edit`.
template <typename Edit>
std::vector<Frame> device_frames_with(Edit edit) {
  auto levels = drawn({{'<', 0x1C, 0us}});
  edit(levels);
  draw({'<', 0xFA, 5000us}, {}, levels);
  std::ranges::stable_sort(levels, {}, &Level::at);
  return decoded(changes(levels), levels.back().at + 1s);
}

TEST(FrameFaults, AStopBitHeldLowIsNamed) {
  // 1C has odd ones, so data rises from its parity bit 0 for the stop bit; it rises too late here.
  auto frames = device_frames_with([](std::vector<Level>& levels) {
    auto stop = std::ranges::find(levels, Level{900us, Wire::data, true});
    ASSERT_NE(stop, levels.end());
    stop->at = 980us;
  });
  EXPECT_THAT(frames, ElementsAre(is_frame('<', 0x1C, 0us, Faults{} | Fault::no_stop),
                                  is_frame('<', 0xFA, 5000us)));
}

TEST(FrameFaults, AClockGlitchIsNamedAndTheByteStillReads) {
  for (Micros at : {3 * 90us + 80us, 3 * 90us + 40us}) {  // in a high clock, and in a low one
    auto frames = device_frames_with([&](std::vector<Level>& levels) {
      bool low = at % 90us > 22us && at % 90us < 67us;
      levels.push_back({at, Wire::clk, low});
      levels.push_back({at + 2us, Wire::clk, !low});
    });
    EXPECT_THAT(frames, ElementsAre(is_frame('<', 0x1C, 0us, Faults{} | Fault::glitch),
                                    is_frame('<', 0xFA, 5000us)))
        << at.count();
  }
}

TEST(FrameFaults, AFrameThatStopsIsCutShortAndTheNextReads) {
  auto frames = device_frames_with([](std::vector<Level>& levels) {
    // Everything after its fifth bit is lost; the device lets data go.
    std::erase_if(levels, [](const Level& l) { return l.at > 5 * 90us; });
    levels.push_back({5 * 90us + 1us, Wire::data, true});
  });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].faults, Faults{} | Fault::cut_short);
  EXPECT_EQ(frames[0].bits, 5);
  EXPECT_THAT(frames[1], is_frame('<', 0xFA, 5000us));
}

TEST(FrameFaults, ACaptureEndingInAFrameCutsItShort) {
  auto levels = drawn({{'>', 0xAD, 0us}});
  levels.resize(levels.size() / 2);
  auto frames = decoded(changes(levels), levels.back().at + 1us);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].direction, '>');
  EXPECT_EQ(frames[0].faults, Faults{} | Fault::cut_short);
}

TEST(FrameFaults, TheComputerTakingTheLineCutsTheDevicesFrame) {
  // The device is in its third bit when the computer holds the clock and asks to send.
  auto levels = drawn({{'<', 0x1C, 0us}});
  std::erase_if(levels, [](const Level& l) { return l.at > 200us; });
  levels.push_back({205us, Wire::data, true});
  draw({'>', 0xFE, 230us}, {}, levels);
  auto frames = decoded(changes(levels), levels.back().at + 1s);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].faults, Faults{} | Fault::cut_short);
  EXPECT_THAT(frames[1], is_frame('>', 0xFE, 230us));
}

TEST(FrameFaults, NamesComeInOneOrder) {
  EXPECT_EQ(describe(Faults{} | Fault::no_ack | Fault::parity), "parity error, no ACK");
  EXPECT_EQ(describe(0), "");
}

}  // namespace
