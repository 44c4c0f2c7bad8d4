// Steps the library's operations share.
#pragma once

#include <cstdint>

// Value of a reply character taken as a hex digit, 0 to 15, or -1 when it is not one. Sets bit 5
// first, so 'A' to 'F' and 'a' to 'f' are alike (and '@' and '`' pass as 9).
int16_t hex_digit(char c);

// One typed hex digit of a reply, waited for up to `time_limit` hundredths: 0 to 15, -1 when none
// came in time, -2 for a character that is no digit.
int16_t read_hex_digit(int16_t time_limit);
// Two of them, high digit first, as one byte: 0 to 255, or the failure of the digit that failed.
// `unread`, when given, gets how many of the two characters the QX has still to type: 2 or 1 after
// a time-out, 1 when the first was no digit (the second comes all the same), else 0.
int16_t read_hex_byte(int16_t time_limit, int16_t* unread = nullptr);

// Empties the keyboard buffer, with no Shift, Ctrl or Alt left held: whatever is there now is no
// part of the reply to come. Returns how many characters it dropped.
int16_t clear_keyboard();

// Reply characters the QX may still type for RAM reads that were given up: a QX that stood still
// for a while answers each of them once it runs again, in order, before the reply to the next.
extern int16_t late_characters;
// A byte went out whose ACK was not seen in time (or not waited for) since a RAM read last had
// its reply: that ACK may still come, and the ACK flag then stands for an older byte's.
extern bool ack_missed;

// Says once a run, on standard error, what a QX that does not answer may have been left in by a
// program before (killed where nothing could put it back), and what puts it back. Not under -qq.
void tell_no_answer();
extern bool told_no_answer;

// Each reply character of the EEPROM, revision and input state reads is waited for this long, in
// hundredths.
inline constexpr int16_t reply_time_limit = 50;

// The bit that makes a letter lower case; the replies' markers are compared with it set.
inline constexpr char case_bit = 0x20;

// Firmware before 1.03 needs a breath around each of its replies. QXsoftware is 0 until the
// revision has been read, so an unknown QX gets the pauses too.
inline constexpr int16_t paced_below = 103;

// One day in hundredths of a second.
inline constexpr int32_t one_day = 8640000;
// A timed loop whose clock reads less than its start has crossed midnight: its start moves back a
// day so that it keeps counting.
inline void midnight_correction(int32_t now, int32_t& start_time) {
  if (now < start_time) start_time -= one_day;
}
