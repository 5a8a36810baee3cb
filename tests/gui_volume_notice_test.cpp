// The application window's hooks: each sees every message, in the order the
// hooks were added, and a real mount and unmount each reach them as one
// volume notice.
#include <sys/mount.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/drives/drives.h"
#include "private_mounts.h"
#include "support/event_loop.h"
#include "vcl/application.h"
#include "vcl/message_box.h"

namespace trimwell::vcl {
namespace {

using test::RunUntil;

// Checks how the application hands messages to its hooks, first with hand-made device messages,
// then with the notices that a tmpfs mount and unmount cause. Hook() registers a callback that
// turns each message into a record in seen_, and the tests compare those records, order included,
// with the ones they expect. The ids kept in ids_ let a test remove one of its hooks early and let
// TearDown remove the rest.
struct Seen {
  std::string hook;
  uint32_t event = 0;
  uint32_t deviceType = 0;  // 0 when the message has no header
  uint32_t units = 0;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* out) {
  *out << s.hook << " " << std::hex << s.event << " type " << s.deviceType << " units " << s.units;
}

class MessageHooksTest : public testing::Test {
 protected:
  void TearDown() override {
    // The callbacks hold this fixture's address, so none may stay registered past the test. An id
    // that a test has already removed is still in the list and is passed again here.
    for (int id : ids_) App()->RemoveMessageHook(id);
    SetBoxAnswerer(nullptr);
  }

  // Adds a hook that notes what it sees, then does `also`.
  void Hook(const std::string& name, std::function<void()> also = {}) {
    // The name and the extra action are captured by copy because the callback runs after Hook()
    // has returned.
    ids_.push_back(App()->AddMessageHook([this, name, also](const Message& m) {
      Seen s{name, m.event};
      if (m.header) s.deviceType = m.header->deviceType;
      // The cast holds only for a volume header, so the type is tested first.
      if (m.header && m.header->deviceType == kDeviceTypeVolume)
        s.units = static_cast<const DeviceBroadcastVolume*>(m.header)->unitMask;
      // Noted before the extra action runs, so a hook that throws still leaves its record.
      seen_.push_back(s);
      if (also) also();
      return false;
    }));
  }

  // What the hooks saw of volumes.
  std::vector<Seen> VolumeNotices() const {
    std::vector<Seen> volumes;
    for (const Seen& s : seen_)
      if (s.deviceType == kDeviceTypeVolume) volumes.push_back(s);
    return volumes;
  }

  std::vector<int> ids_;
  std::vector<Seen> seen_;
};

TEST_F(MessageHooksTest, EveryHookSeesEveryMessageInTheOrderAdded) {
  std::vector<std::string> reports;
  SetBoxAnswerer([&](const BoxRequest& box) {
    reports.push_back(box.text);
    return BoxResult::Ok;
  });
  Hook("a");
  Hook("throws", [] { throw std::runtime_error("hook failed"); });
  // The index is read when the hook runs, not here: by then "c" has been added as the fourth id.
  Hook("removes c", [this] { App()->RemoveMessageHook(ids_[3]); });
  Hook("c");
  Hook("d");

  DeviceBroadcastVolume volume;
  volume.size = sizeof volume;
  volume.deviceType = kDeviceTypeVolume;
  // One bit per drive letter, A being bit 0: E gives 1 << 4, or 0x10.
  volume.unitMask = 1u << ('E' - 'A');
  EXPECT_FALSE(App()->DispatchToHooks({kDeviceChangeMessage, kDeviceArrival, &volume}));
  EXPECT_FALSE(App()->DispatchToHooks({kDeviceChangeMessage, kDeviceNodesChanged, nullptr}));

  const uint32_t e = volume.unitMask;
  const std::vector<Seen> expected = {
      {"a", kDeviceArrival, kDeviceTypeVolume, e},
      {"throws", kDeviceArrival, kDeviceTypeVolume, e},
      {"removes c", kDeviceArrival, kDeviceTypeVolume, e},
      {"d", kDeviceArrival, kDeviceTypeVolume, e},  // c was removed before its turn
      {"a", kDeviceNodesChanged},
      {"throws", kDeviceNodesChanged},
      {"removes c", kDeviceNodesChanged},
      {"d", kDeviceNodesChanged},
  };
  EXPECT_EQ(seen_, expected);
  // One report for each of the two messages; the throw reached the message box and did not keep
  // the later hooks from running.
  EXPECT_EQ(reports, (std::vector<std::string>{"hook failed", "hook failed"}));
}

TEST_F(MessageHooksTest, AMountAndAnUnmountEachDeliverOneVolumeNotice) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  platform::SetDriveLetterMemoryFile("/proc/trimwell-none/drive-letters");  // nothing kept
  test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  std::string stick = media.Folder("stick");
  Hook("first");
  Hook("second");

  ASSERT_EQ(mount("stick", stick.c_str(), "tmpfs", 0, "size=1m"), 0);
  // Two hooks with one arrival each make two records.
  RunUntil([&] { return VolumeNotices().size() >= 2; });
  char letter = 0;
  // The letter is not chosen by the test, so it is looked up by the mount's host path.
  for (const platform::Drive& d : platform::Drives())
    if (d.hostRoot == stick) letter = d.letter;
  ASSERT_NE(letter, 0);
  const uint32_t unit = 1u << (letter - 'A');

  ASSERT_EQ(umount(stick.c_str()), 0);
  RunUntil([&] { return VolumeNotices().size() >= 4; });
  // The condition never holds, so this wait lasts until its time limit.
  RunUntil([] { return false; },
           std::chrono::milliseconds(300));  // room for a notice too many to show up

  const std::vector<Seen> expected = {
      {"first", kDeviceArrival, kDeviceTypeVolume, unit},
      {"second", kDeviceArrival, kDeviceTypeVolume, unit},
      {"first", kDeviceRemoveComplete, kDeviceTypeVolume, unit},
      {"second", kDeviceRemoveComplete, kDeviceTypeVolume, unit},
  };
  EXPECT_EQ(VolumeNotices(), expected);  // the scaffold on /media is no volume
  EXPECT_FALSE(platform::LogicalDrives() & unit);
}

}  // namespace
}  // namespace trimwell::vcl
