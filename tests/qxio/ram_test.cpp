// The RAM commands: what goes out on the line, the hex replies, retries and the verified write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench_fixture.h"
#include "qxio/internal.h"
#include "qxio/qxio.h"
#include "tests/support/case_name.h"

namespace qxio_test {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- Writes.

TEST_F(Bench, WriteRamSendsCommandAddressAndNibbles) {
  // Data is split into nibbles, high one first, while the address goes out whole: 50 is 0x32, sent
  // as 03 02, and 200 is 0xC8, one byte as an address but 0C 08 as data.
  write_ram(16, 4);
  write_ram(29, 50);
  write_ram(static_cast<char>(200), static_cast<char>(0xC8));
  EXPECT_EQ(bench.sent(),
            (Bytes{0xAD, 0x10, 0x00, 0x04, 0xAD, 0x1D, 0x03, 0x02, 0xAD, 0xC8, 0x0C, 0x08}));
  EXPECT_EQ(bench.qx().peek(16), 4);
  EXPECT_EQ(bench.qx().peek(29), 50);
  EXPECT_EQ(bench.qx().peek(200), 200);
  EXPECT_EQ(bench.output(), "");
}

TEST_F(Bench, WriteRamTraceShowsEveryByteAcknowledged) {
  IOverbose = 1;
  write_ram(16, 4);
  EXPECT_EQ(bench.output(), "\nWriting 4 into RAM location 16...@#$@#$@#$@#$  Done");
}

TEST_F(Bench, WriteTracePrintsBytesAsSignedNumbers) {
  IOverbose = 1;
  // Both arguments are chars, so in the trace 200 shows as 200 - 256 = -56 and 255 as -1.
  write_ram(static_cast<char>(200), static_cast<char>(255));
  EXPECT_EQ(bench.output(), "\nWriting -1 into RAM location -56...@#$@#$@#$@#$  Done");
}

#ifndef QXIO_NO_HIGH_RAM
TEST_F(Bench, WriteHighRamReachesTheUpperArea) {
  IOverbose = 1;
  // Address 44 stands for RAM 256 + 44 = 300 here. The peek at 44 below must give 0, or the byte
  // went to the lower area.
  write_high_ram(44, 7);
  EXPECT_EQ(bench.sent(), (Bytes{0xA3, 0x2C, 0x00, 0x07}));
  EXPECT_EQ(bench.qx().peek(256 + 44), 7);
  EXPECT_EQ(bench.qx().peek(44), 0);
  EXPECT_EQ(bench.output(), "\nWriting 7 into HIGH RAM location 44...@#$@#$@#$@#$  Done");
}
#endif

// ---- Hex digits.

struct DigitCase {
  char c;
  int16_t value;
};

class HexDigit : public ::testing::TestWithParam<DigitCase> {};

// 'A' is 0x41 and becomes 'a', 0x61, with bit 5 set, so both cases decode to 10. '@' becomes 0x60,
// one below 'a', hence 9. '\xE6' is 'f' with the top bit set and must be refused, not masked down
// to a digit.
TEST_P(HexDigit, Decodes) { EXPECT_EQ(hex_digit(GetParam().c), GetParam().value); }

// Setting bit 5 lets '@' and '`' through as 9; ':' and 'G' stay illegal.
INSTANTIATE_TEST_SUITE_P(
    Characters, HexDigit,
    ::testing::Values(DigitCase{'0', 0}, DigitCase{'9', 9}, DigitCase{'a', 10}, DigitCase{'A', 10},
                      DigitCase{'f', 15}, DigitCase{'F', 15}, DigitCase{'@', 9}, DigitCase{'`', 9},
                      DigitCase{':', -1}, DigitCase{'G', -1}, DigitCase{'g', -1},
                      DigitCase{'/', -1}, DigitCase{' ', -1}, DigitCase{'\x80', -1},
                      DigitCase{'\xE6', -1}),
    [](const auto& info) { return "Char" + qxtest::case_name(std::string(1, info.param.c)); });

// ---- Reads.

struct ReadCase {
  const char* name;
  std::string reply;
  // The byte read, 0 to 255, or a negative code: -1 when a digit did not come in time, -2 when a
  // character was no hex digit.
  int16_t result;
  // What the read leaves in the keyboard buffer, where a later getkey would find it.
  std::string left_in_buffer;
};

class SinglePassRead : public Bench, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SinglePassRead, DecodesTheTypedDigits) {
  const ReadCase& c = GetParam();
  answer_reads({c.reply});
  IOquiet = 1;
  EXPECT_EQ(single_pass_read_ram(29, 10), c.result);
  EXPECT_EQ(bench.sent(), (Bytes{0xAC, 0x1D}));
  // Listening for another 50 ms also catches a character that arrives only after the read has
  // returned.
  EXPECT_EQ(keys_within(50ms), c.left_in_buffer);
}

// "`f" gives 9 * 16 + 15 = 159 = 0x9F. "g0" fails on its first character, so the '0' is left
// behind, while "1:" fails on the second with both already taken.
INSTANTIATE_TEST_SUITE_P(Replies, SinglePassRead,
                         ::testing::Values(ReadCase{"Lower", "c8", 200, ""},
                                           ReadCase{"Upper", "C8", 200, ""},
                                           ReadCase{"Zero", "00", 0, ""},
                                           ReadCase{"GraveAccent", "`f", 0x9F, ""},
                                           ReadCase{"IllegalFirst", "g0", -2, "0"},
                                           ReadCase{"IllegalSecond", "1:", -2, ""},
                                           ReadCase{"OneDigitThenSilence", "7", -1, ""},
                                           ReadCase{"Silence", "", -1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bench, AnIllegalDigitEndsTheReadAtOnce) {
  answer_reads({"g0"});
  Micros start = bench.now();
  // The limit of 100 is a full second for each character, so returning within 100 ms shows that no
  // second digit was waited for.
  EXPECT_EQ(single_pass_read_ram(29, 100), -2);
  EXPECT_LT(bench.now() - start, 100ms);
}

TEST_F(Bench, KeysWaitingBeforeTheReadAreNotTakenForTheReply) {
  answer_reads({"2a"});
  // "99" is valid hex, so if it were not thrown away the read would return 0x99 without any sign
  // of an error. The wait lets it reach the buffer before the read begins.
  bench.qx_types("99");
  wait(5);
  EXPECT_EQ(single_pass_read_ram(29, 10), 0x2A);
}

TEST_F(Bench, TheQxModelAnswersAReadWithTheByteAtTheAddress) {
  // No replies are set up here, so the modelled QX types the answer itself. A byte above 127 must
  // come back as 183, not sign-extended, since negative results mean failure.
  bench.qx().poke(29, 0xB7, bench.now());
  EXPECT_EQ(read_ram(29, 20), 0xB7);
}

TEST_F(Bench, ReadRamTraceOfAFirstTimeSuccess) {
  answer_reads({"c8"});
  IOverbose = 1;
  EXPECT_EQ(read_ram(29, 10), 200);
  // Each "@#$" is a byte acknowledged, command then address, and each " ?!" a digit received. The
  // two colons are the pauses, one before the command and one after the reply.
  EXPECT_EQ(bench.output(), "\nReading RAM location 29..:@#$@#$ ?! ?!:Data is 200 ");
}

TEST_F(Bench, ReadRamRetriesAfterAFailedAttempt) {
  // The 'x' fails the first attempt at once, and the second attempt gets the next reply in the
  // list.
  answer_reads({"x", "3f"});
  IOquiet = 1;
  EXPECT_EQ(read_ram(29, 10), 0x3F);
  EXPECT_EQ(bench.sent(), (Bytes{0xAC, 0x1D, 0xAC, 0x1D}));
}

TEST_F(Bench, ReadRamGivesUpAfterThreeAttemptsWithTheirPauses) {
  answer_reads({});
  IOverbose = 1;
  Micros start = bench.now();
  EXPECT_EQ(read_ram(29, 10), -1);
  // three time limits and three pauses at least
  EXPECT_GE(bench.now() - start, 3 * (100ms + 50ms));
  EXPECT_EQ(bench.sent(), (Bytes{0xAC, 0x1D, 0xAC, 0x1D, 0xAC, 0x1D}));
  // There is one timeout message in each attempt: when the first digit does not come, the second
  // is not waited for.
  std::string attempt = "\nReading RAM location 29..:@#$@#$ ?Getkey Timeout:..Retry..";
  EXPECT_EQ(bench.output(), attempt + attempt + attempt + "Failed");
}

TEST_F(Bench, ReadRamReturnsTheCodeOfTheLastAttempt) {
  // The first two attempts end in -1, one digit and then silence, and the last in -2. The result
  // tells which failure came last, not which came first.
  answer_reads({"5", "5", "zz"});
  IOquiet = 1;
  EXPECT_EQ(read_ram(29, 10), -2);
}

TEST_F(Bench, NewerFirmwareReadsWithoutPauses) {
  answer_reads({"c8"});
  // Apart from this value the read is the one in ReadRamTraceOfAFirstTimeSuccess. The trace
  // differs only by the two colons, so the pauses depend on QXsoftware.
  QXsoftware = 103;
  IOverbose = 1;
  EXPECT_EQ(read_ram(29, 10), 200);
  EXPECT_EQ(bench.output(), "\nReading RAM location 29..@#$@#$ ?! ?!Data is 200 ");
}

// ---- Verified writes.

struct VerifyCase {
  const char* name;
  int data;
  std::string reply;
  int16_t mask;
  // 0 for a match and -3 for a mismatch under the mask; -1 and -2 are the codes of a failed
  // read-back, passed on.
  int16_t result;
};

class WriteVerify : public Bench, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(WriteVerify, ComparesUnderTheMask) {
  const VerifyCase& c = GetParam();
  // The same reply is given three times so that every retry of the read-back meets it too.
  answer_reads({c.reply, c.reply, c.reply});
  IOquiet = 1;
  EXPECT_EQ(write_verify_ram(16, static_cast<char>(c.data), 10, c.mask), c.result);
  // Only the first six bytes are compared, the write and the first read, because the failing cases
  // add further reads.
  EXPECT_EQ((Bytes{bench.sent().begin(), bench.sent().begin() + 6}),
            (Bytes{0xAD, 0x10, static_cast<uint8_t>(c.data >> 4), static_cast<uint8_t>(c.data & 15),
                   0xAC, 0x10}));
}

// 0x5A and 0x5B differ in bit 0 alone, which the mask 0xFE leaves out. A mask of 0 accepts every
// value but does not hide a failed read. Under the mask -1, which is 0xFFFF, a sign-extended 200
// would be 0xFFC8 and never match the 0x00C8 read back.
INSTANTIATE_TEST_SUITE_P(
    Readbacks, WriteVerify,
    ::testing::Values(VerifyCase{"Same", 0x5A, "5a", 0xFF, 0},
                      VerifyCase{"OtherBit", 0x5A, "5b", 0xFF, -3},
                      VerifyCase{"OtherBitOutsideMask", 0x5A, "5b", 0xFE, 0},
                      VerifyCase{"MaskZeroPassesAnyRead", 0x5A, "00", 0, 0},
                      // the byte sent, not its sign-extended value, is compared
                      VerifyCase{"HighByteUnderAWideMask", 200, "c8", -1, 0},
                      VerifyCase{"NoReply", 0x5A, "", 0, -1},
                      VerifyCase{"NotHex", 0x5A, "zz", 0, -2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bench, WriteVerifyTraces) {
  answer_reads({"04", "05"});
  IOverbose = 1;
  QXsoftware = 103;
  EXPECT_EQ(write_verify_ram(16, 4, 10, 0xFF), 0);
  EXPECT_EQ(bench.output(),
            "\nStarting a RAM write verify\nWriting 4 into RAM location 16...@#$@#$@#$@#$  Done"
            "\nReading RAM location 16..@#$@#$ ?! ?!Data is 4 \nWrite verify Passed");
  EXPECT_EQ(write_verify_ram(16, 4, 10, 0xFF), -3);
  // The output holds the traces of both calls by now, so only its end is checked.
  EXPECT_TRUE(bench.output().ends_with("Data is 5 \nWrite verify failed"));
}

TEST_F(Bench, WriteVerifyAgainstTheQxModel) {
  EXPECT_EQ(write_verify_ram(29, 0x5A, 20, 0xFF), 0);
  EXPECT_EQ(bench.qx().peek(29), 0x5A);
}

}  // namespace
}  // namespace qxio_test
