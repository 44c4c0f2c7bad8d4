/*
 * Checks how a DOS path becomes a host path under the folder that stands for drive C. The table
 * cases fix QX_DRIVE_C and expect either a file directly in that folder or no path at all; the
 * last test takes the variable away and expects HOME instead. The environment belongs to the whole
 * process, so each change is held by a scoped object that undoes it.
 */
#include "pc/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "tests/support/case_name.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied because setenv may invalidate what
  // getenv returned; old_ stays empty if there was none, and the destructor then unsets the
  // variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

struct Case {
  const char* dos;
  const char* file;  // nullptr: not a file in the root of drive C
};

class DosPath : public testing::TestWithParam<Case> {};

TEST_P(DosPath, MapsTheRootOfDriveCIntoItsFolder) {
  ScopedEnv drive_c("QX_DRIVE_C", "/srv/drive-c");
  const auto path = pc::dos_path(GetParam().dos);
  if (GetParam().file == nullptr) {
    EXPECT_FALSE(path) << *path;
  } else {
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, std::string("/srv/drive-c/") + GetParam().file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DosPath,
    testing::Values(Case{"c:\\QXlog.txt", "QXlog.txt"}, Case{"C:\\QXlog.txt", "QXlog.txt"},
                    Case{"d:\\QXlog.txt", nullptr}, Case{"c:QXlog.txt", nullptr},
                    Case{"c:\\", nullptr}, Case{"c:\\..", nullptr},
                    Case{"c:\\logs\\QXlog.txt", nullptr}, Case{"c:\\../etc/passwd", nullptr}),
    [](const auto& info) { return qxtest::case_name(info.param.dos); });

TEST(DosPathFolder, IsTheHomeFolderWhenQxDriveCIsUnsetOrEmpty) {
  ScopedEnv home("HOME", "/home/someone");
  for (const char* drive_c : {static_cast<const char*>(nullptr), ""}) {
    // Lives for one pass of the loop, so the old value is back before the next pass.
    ScopedEnv unset("QX_DRIVE_C", drive_c);
    EXPECT_EQ(pc::dos_path("c:\\QXlog.txt"), "/home/someone/QXlog.txt");
  }
}

}  // namespace
