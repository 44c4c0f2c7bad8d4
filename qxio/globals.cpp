// The library globals, shared by the library and the programs, with their start values.
#include <cstring>

#include "qxio/internal.h"
#include "qxio/qxio.h"

#ifdef QXIO_NO_HIGH_RAM
#define QXIO_REVISION "V1.22"
#else
#define QXIO_REVISION "V2.00"
#endif

int16_t verbose = 0;
int16_t quiet = 0;
int16_t IOverbose = 0;
int16_t IOquiet = 0;
int16_t EEPROM[64] = {};
int16_t ack_time_limit = 6;
uint32_t Wait_more4ready = 0;
char IOrevision[8] = QXIO_REVISION;
// Seven characters and a terminator, as getQXrevision stores them: model digits at 0 and 1,
// version digits at 3, 5 and 6.
char QXrevision[9] = "00V0.00";
int16_t QXsoftware = 0;
int16_t num_of_inputs = 0;
int16_t late_characters = 0;
bool ack_missed = false;
bool told_no_answer = false;

// The start values stand twice: one changed above must change here too, or a second run in the
// same process starts differently from the first.
void reset_io_globals() {
  verbose = 0;
  quiet = 0;
  IOverbose = 0;
  IOquiet = 0;
  std::memset(EEPROM, 0, sizeof EEPROM);
  ack_time_limit = 6;
  Wait_more4ready = 0;
  std::strcpy(IOrevision, QXIO_REVISION);
  std::strcpy(QXrevision, "00V0.00");
  QXsoftware = 0;
  num_of_inputs = 0;
  late_characters = 0;
  ack_missed = false;
  told_no_answer = false;
}
