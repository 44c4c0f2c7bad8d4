#include "qxio/qxio.h"

void print_revision_lines(const char* program, const char* revision, const char* qxio_lead) {
  con_printf("\n%s program revision %s", program, revision);
  con_printf("%sQXIO program revision %s", qxio_lead, IOrevision);
  // The limit is kept in hundredths and shown in milliseconds: 6 reads "60 mS".
  con_printf("\nACK time limit is %d0 mS", ack_time_limit);
}
