// The main of every test program: GoogleTest's, but a run in which nothing passed or failed and
// something was skipped (a program whose cases all need root, say) ends with 77, ctest's code for a
// skipped test, so that a program of skipped cases is not counted as passed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (failed == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) return 77;
  return failed;
}
