// The serio_raw node's port and mode as a fake sysfs tree gives them, and what the user is told
// about a node that is not there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "pc/serio_line.h"
#include "serio/sysfs.h"

namespace {

namespace fs = std::filesystem;

// A sysfs tree as the kernel lays it out (a userio port has no description): ports under devices/,
// linked from bus/serio/devices, serio_raw's misc devices under class/misc with a link to their
// port.
class FakeSysfs {
 public:
  FakeSysfs() {
    char folder[] = "/tmp/qx-sysfs-XXXXXX";
    root_ = mkdtemp(folder);
    fs::create_directories(root_ / "class" / "misc");
    fs::create_directories(root_ / "bus" / "serio" / "devices");
    // The driver directories must be there before a port is linked to one: port() and serio_raw()
    // make symbolic links without checking that the target exists.
    fs::create_directories(root_ / "bus" / "serio" / "drivers" / "atkbd");
    fs::create_directories(root_ / "bus" / "serio" / "drivers" / "serio_raw");
  }
  ~FakeSysfs() { fs::remove_all(root_); }

  // Adds a port under devices/`parent` and its link on the bus. An empty description still makes a
  // file, holding just a line break; an empty driver makes no link, which is how an unbound port
  // looks.
  void port(const std::string& name, const std::string& parent, const std::string& type,
            const std::string& description, const std::string& driver = "") {
    fs::path device = root_ / "devices" / parent / name;
    fs::create_directories(device / "id");
    std::ofstream(device / "id" / "type") << type << "\n";
    std::ofstream(device / "description") << description << "\n";
    if (!driver.empty())
      fs::create_directory_symlink(root_ / "bus" / "serio" / "drivers" / driver, device / "driver");
    fs::create_directory_symlink(device, root_ / "bus" / "serio" / "devices" / name);
  }
  // serio_raw bound to `port`, its node named `node`.
  void serio_raw(const std::string& node, const std::string& port) {
    // Follows the bus link to the port's real directory under devices/. canonical throws when the
    // path does not exist, so port() has to be called for this port first.
    fs::path device = fs::canonical(root_ / "bus" / "serio" / "devices" / port);
    fs::create_directories(device / "misc" / node);
    // With serio_raw1 on serio0, class/misc/serio_raw1 leads to serio0/misc/serio_raw1, and the
    // device link in there leads back to serio0: that is the way from a node's name to its port.
    fs::create_directory_symlink(device, device / "misc" / node / "device");
    fs::create_directory_symlink(device / "misc" / node, root_ / "class" / "misc" / node);
    // Takes away the link, not the driver's directory. For a port without a driver remove just
    // returns false; a link left in place would make the next call throw.
    fs::remove(device / "driver");
    fs::create_directory_symlink(root_ / "bus" / "serio" / "drivers" / "serio_raw",
                                 device / "driver");
  }
  serio::Sysfs sysfs() const { return serio::Sysfs(root_); }

 private:
  fs::path root_;
};

// Node 1 sits on port 0, so a lookup that matched the numbers would find the AUX port and fail.
// The port starts on atkbd, so the driver must come from the replaced link.
TEST(SerioSysfs, FindsTheNodesPortAndItsType) {
  FakeSysfs tree;
  tree.port("serio0", "platform/i8042", "06", "i8042 KBD port", "atkbd");
  tree.port("serio1", "platform/i8042", "01", "i8042 AUX port");
  tree.serio_raw("serio_raw1", "serio0");

  auto port = tree.sysfs().port_of_node("/dev/serio_raw1");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->name, "serio0");
  EXPECT_EQ(port->description, "i8042 KBD port");
  EXPECT_EQ(port->type, "06");
  EXPECT_EQ(port->driver, "serio_raw");
  EXPECT_FALSE(tree.sysfs().port_of_node("/dev/serio_raw0")) << "a node the kernel does not have";
  EXPECT_FALSE(tree.sysfs().port_of_node("/dev/pts/0")) << "no serio_raw node";
  EXPECT_TRUE(tree.sysfs().has_driver("serio_raw"));
  EXPECT_FALSE(tree.sysfs().has_driver("psmouse"));
}

// Number order is expected, not text order: as text serio_raw10 comes before serio_raw2, and the
// third port would be serio10 instead of serio2. Order of creation fails too, as node 10 is added
// first.
TEST(SerioSysfs, ListsNodesInTheKernelsOrder) {
  FakeSysfs tree;
  for (int i = 0; i < 12; ++i) tree.port("serio" + std::to_string(i), "virtual/userio", "01", "");
  tree.serio_raw("serio_raw10", "serio11");
  tree.serio_raw("serio_raw2", "serio3");
  auto nodes = tree.sysfs().serio_raw_nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].node, "/dev/serio_raw2");
  EXPECT_EQ(nodes[0].port.name, "serio3");
  EXPECT_EQ(nodes[1].node, "/dev/serio_raw10");
  EXPECT_EQ(tree.sysfs().ports()[2].name, "serio2");
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold no spaces or punctuation.
struct ModeCase {
  const char* name;
  const char* type;  // the port's id/type; null: no port known
  // The value of QX_SERIO_TRANSLATED; null and the empty string both mean unset.
  const char* override;
  bool translated;
  const char* notice;
};

class SerioMode : public testing::TestWithParam<ModeCase> {};

TEST_P(SerioMode, ComesFromTheKernelUnlessOverridden) {
  const ModeCase& c = GetParam();
  std::optional<serio::Port> port;
  if (c.type != nullptr) port = serio::Port{"serio0", "i8042 KBD port", c.type, "serio_raw"};
  pc::SerioMode mode = pc::serio_mode("/dev/serio_raw1", port, c.override);
  EXPECT_EQ(mode.translated, c.translated);
  EXPECT_EQ(mode.notice, c.notice);
}

// A set override decides the mode, and the notice becomes a warning only if the port's type says
// otherwise: type 01 with 1 gives translated mode and a warning, 01 with 0 direct mode and the
// plain notice. Without an override, a type other than 06 or 01, or no port, falls back to
// translated.
INSTANTIATE_TEST_SUITE_P(
    Ports, SerioMode,
    testing::Values(
        ModeCase{"Translating", "06", nullptr, true,
                 "QX line /dev/serio_raw1 on serio0 (i8042 KBD port), translated mode "
                 "(id/type 06)"},
        ModeCase{"Direct", "01", nullptr, false,
                 "QX line /dev/serio_raw1 on serio0 (i8042 KBD port), direct mode (id/type "
                 "01)"},
        ModeCase{"EmptyOverrideIsUnset", "01", "", false,
                 "QX line /dev/serio_raw1 on serio0 (i8042 KBD port), direct mode (id/type "
                 "01)"},
        ModeCase{"OverrideAgrees", "01", "0", false,
                 "QX line /dev/serio_raw1 on serio0 (i8042 KBD port), direct mode (id/type "
                 "01)"},
        ModeCase{"OverrideDisagreesOnDirectPort", "01", "1", true,
                 "warning: QX_SERIO_TRANSLATED=1 asks for translated mode, but the kernel "
                 "has serio0 (i8042 KBD port) in direct mode (id/type 01); going by "
                 "QX_SERIO_TRANSLATED=1"},
        ModeCase{"OverrideDisagreesOnTranslatingPort", "06", "0", false,
                 "warning: QX_SERIO_TRANSLATED=0 asks for direct mode, but the kernel has "
                 "serio0 (i8042 KBD port) in translated mode (id/type 06); going by "
                 "QX_SERIO_TRANSLATED=0"},
        ModeCase{"UnknownPortType", "02", nullptr, true,
                 "the kernel does not say which mode the port of /dev/serio_raw1 is in; "
                 "taking translated mode (QX_SERIO_TRANSLATED=0 for direct)"},
        ModeCase{"NoPortWithOverride", nullptr, "0", false,
                 "QX line /dev/serio_raw1, direct mode as QX_SERIO_TRANSLATED=0"},
        ModeCase{"NoPortNoOverride", nullptr, nullptr, true,
                 "the kernel does not say which mode the port of /dev/serio_raw1 is in; "
                 "taking translated mode (QX_SERIO_TRANSLATED=0 for direct)"}),
    [](const auto& info) { return std::string(info.param.name); });

// serio2 has an empty description, so its name stands without the brackets that serio0 gets.
TEST(MissingNode, NamesTheNodesThereAreAndTheirPorts) {
  FakeSysfs tree;
  tree.port("serio0", "platform/i8042", "06", "i8042 KBD port");
  tree.port("serio2", "virtual/userio", "01", "");
  tree.serio_raw("serio_raw1", "serio0");
  tree.serio_raw("serio_raw2", "serio2");
  EXPECT_EQ(pc::missing_node_advice(tree.sysfs()),
            "serio_raw's nodes are /dev/serio_raw1 on serio0 (i8042 KBD port), /dev/serio_raw2 on "
            "serio2: set QX_LINE to the one on the QX's port");
}

// There are ports but no node: each port is listed with its driver, and serio1, which has no
// driver link, reads as driver none.
TEST(MissingNode, WithSerioRawBoundNowhereNamesThePorts) {
  FakeSysfs tree;
  tree.port("serio0", "platform/i8042", "06", "i8042 KBD port", "atkbd");
  tree.port("serio1", "platform/i8042", "01", "i8042 AUX port");
  EXPECT_EQ(pc::missing_node_advice(tree.sysfs()),
            "serio_raw has no port; bind serio_raw to the keyboard port first (see the README); "
            "the ports: serio0 (i8042 KBD port) driver atkbd, serio1 (i8042 AUX port) driver none");
}

// With no ports to list, the advice shrinks to the bare instruction to bind.
TEST(MissingNode, WithoutSerioPortsSaysToBind) {
  FakeSysfs tree;
  EXPECT_EQ(pc::missing_node_advice(tree.sysfs()),
            "bind serio_raw to the keyboard port first (see the README)");
}

}  // namespace
