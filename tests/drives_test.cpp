// The drive table: the mount table read from fixture text, letters kept by
// volumes across removals and restarts, the drive services, and real mounts
// in a private mount namespace.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/faults.h"
#include "platform/drives/drives.h"
#include "platform/drives/mount_table.h"
#include "platform/drives/volume_notices.h"
#include "private_mounts.h"
#include "support/helpers.h"

namespace trimwell::platform {
namespace {

namespace fs = std::filesystem;
using test::Slurp;
using test::Spit;

// Expected of file systems that tell names apart by case and also keep their case. Types or
// options that ignore case lose kCaseSensitiveSearch, so their rows list kCasePreservedNames
// alone.
constexpr uint32_t kBoth = kCaseSensitiveSearch | kCasePreservedNames;

// Drive letter as a bit of the masks that LogicalDrives and VolumeChanges use: 'A' is bit 0, so
// 'D' gives 1 << 3 = 8. It needs an upper-case letter: 'a' would shift by 32, past the width of
// the type.
uint32_t Bit(char letter) {
  return 1u << (letter - 'A');
}

// A folder of sysfs and /dev/disk as the kernel and udev lay them out, with
// the disks a test adds.
class FakeSystem {
 public:
  explicit FakeSystem(const std::string& root) : folders{root + "/sys", root + "/dev"} {}

  // `number` is the device number as mountinfo writes it ("8:16"). The disk's folder can be
  // reached through it and through the disk's name, so a lookup may start from either. Adding the
  // same disk twice throws, because the links exist already.
  void AddDisk(const std::string& disk, const std::string& number, bool removable) {
    std::string folder = folders.sys + "/devices/pci0/" + disk;
    fs::create_directories(folder);
    // The flag lies in the disk's folder and not in its partitions' folders, so the answer for
    // sdb1 has to come from the folder above it.
    Spit(folder + "/removable", removable ? "1\n" : "0\n");
    Link(folders.sys + "/dev/block/" + number, folder);
    Link(folders.sys + "/block/" + disk, folder);
  }
  // A partition with the names udev gives it ("WEB\x20DISK" for a blank).
  void AddPartition(const std::string& disk, const std::string& part, const std::string& number,
                    const std::string& uuid, const std::string& udevLabel = "") {
    // Nested inside the disk's folder, which AddDisk should have filled first: without it the
    // parent would be created here but have no "removable" file.
    std::string folder = folders.sys + "/devices/pci0/" + disk + "/" + part;
    fs::create_directories(folder);
    Spit(folder + "/partition", "1\n");
    Link(folders.sys + "/dev/block/" + number, folder);
    // An empty `uuid` leaves the link out, which is how a test gets a volume without a UUID. No
    // dev/sdb1 is created, so the link dangles and only the name in its target tells which
    // partition it means.
    if (!uuid.empty()) Link(folders.dev + "/disk/by-uuid/" + uuid, "../../" + part);
    if (!udevLabel.empty()) Link(folders.dev + "/disk/by-label/" + udevLabel, "../../" + part);
  }
  // In the fake tree a disc drive is a removable disk plus a device/type file. That file is what
  // sets it apart from a stick, since "removable" says 1 for both.
  void AddDiscDrive(const std::string& name, const std::string& number) {
    AddDisk(name, number, true);
    fs::create_directories(folders.sys + "/devices/pci0/" + name + "/device");
    Spit(folders.sys + "/devices/pci0/" + name + "/device/type", "5\n");
  }

  SystemFolders folders;

 private:
  // Takes the link's place first and its target second, the reverse of create_symlink. Missing
  // parent folders are made; the target is not checked and may not exist.
  static void Link(const std::string& at, const std::string& target) {
    fs::create_directories(fs::path(at).parent_path());
    fs::create_symlink(target, at);
  }
};

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer of our own rather
    // than a literal.
    std::string pattern = (fs::temp_directory_path() / "trimwell-drives-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// ---- The mount table ----

TEST(MountTableTest, ParsesLinesAndReportsBrokenOnes) {
  // The first two literals join into one line, and the blank second line counts in the numbering
  // without being a problem. The four broken lines lack the fields after the mount point, have a
  // device number that is no number, have a relative mount point, and end before the last options
  // field.
  const std::string text =
      "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:7 - ext3 /dev/a\\040b "
      "rw,errors=continue\n"
      "\n"
      "37 35 0:44 / /mnt/share rw - cifs //srv/share rw,nocase\n"
      "38 35 1:2 / /x\n"
      "39 35 x:y / /y rw - ext4 /dev/y rw\n"
      "40 35 0:45 / relative rw - tmpfs tmpfs rw\n"
      "41 35 0:46 / /z rw - tmpfs\n";
  std::vector<std::string> problems;
  std::vector<MountEntry> entries = ParseMountInfo(text, &problems);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].major, 98u);
  EXPECT_EQ(entries[0].root, "/mnt1");
  EXPECT_EQ(entries[0].mountPoint, "/mnt/my disk");  // escaped blank
  EXPECT_EQ(entries[0].fsType, "ext3");              // optional fields passed over
  EXPECT_EQ(entries[0].source, "/dev/a b");
  EXPECT_TRUE(HasMountOption(entries[0], "noatime"));
  EXPECT_TRUE(HasMountOption(entries[0], "errors"));  // the file system's options too
  // An option is matched by its whole name up to "=": "errors" finds "errors=continue", while the
  // shorter "error" must not.
  EXPECT_FALSE(HasMountOption(entries[0], "error"));
  EXPECT_TRUE(HasMountOption(entries[1], "nocase"));
  ASSERT_EQ(problems.size(), 4u);
  // Problems give the line's place in the text, not its mount id: the entry with id 38 stands on
  // the fourth line, the one with id 41 on the seventh.
  EXPECT_NE(problems[0].find("line 4"), std::string::npos) << problems[0];
  EXPECT_NE(problems[3].find("line 7"), std::string::npos) << problems[3];
}

TEST(MountTableTest, EscapesRoundTrip) {
  // Holds the four characters that are escaped: blank, tab, backslash and newline. Each becomes a
  // backslash and three octal digits, so the backslash, 92, is 1*64 + 3*8 + 4 and gives \134. If
  // the backslash itself were left alone, a folder really named "\040" would read back as a blank.
  const std::string odd = "/media/a b\tc\\d\ne";
  EXPECT_EQ(EscapeMountField(odd), "/media/a\\040b\\011c\\134d\\012e");
  EXPECT_EQ(UnescapeMountField(EscapeMountField(odd)), odd);
  EXPECT_EQ(UnescapeMountField("\\04"), "\\04");    // cut short: kept
  EXPECT_EQ(UnescapeMountField("\\089"), "\\089");  // no octal number: kept
}

TEST(MountTableTest, NetworkNamesFromTheSourceAlone) {
  const struct {
    const char* source;
    const char* name;
  } cases[] = {
      {"//srv/share", "\\\\srv\\share"},
      {"//srv/share/sub/", "\\\\srv\\share\\sub"},
      {"srv:/export", "\\\\srv\\export"},
      {"srv:/", "\\\\srv"},
      {"ann@box:/srv/www", "\\\\ann@box\\srv\\www"},
      {"ann@box:", "\\\\ann@box"},
      {"[fe80::1]:/export", "\\\\[fe80::1]\\export"},
      {"https://dav.example.com/remote.php/web", "\\\\dav.example.com\\remote.php\\web"},
      {"C:\\", ""},  // a drive letter, not a server
      {"drvfs", ""},
  };
  // Worked example: "srv:/export" loses its colon, its slash turns into a backslash and two
  // backslashes go in front. A URL loses its scheme, and a user before "@" stays. An empty result
  // means that the source names no server.
  for (const auto& c : cases) EXPECT_EQ(NetworkNameOf(c.source), c.name) << c.source;
}

TEST(MountTableTest, CaseFlagsFromTypeAndOptions) {
  const struct {
    const char* type;
    const char* options;
    uint32_t flags;
  } cases[] = {
      {"ext4", "rw", kBoth},
      {"xfs", "rw", kBoth},
      {"btrfs", "rw", kBoth},
      {"tmpfs", "rw", kBoth},
      {"vfat", "rw,shortname=mixed", kCasePreservedNames},
      {"exfat", "rw", kCasePreservedNames},
      {"ntfs3", "rw", kBoth},
      {"ntfs3", "rw,nocase", kCasePreservedNames},
      {"fuseblk", "rw,ignore_case", kCasePreservedNames},  // ntfs-3g
      {"cifs", "rw,vers=3.1.1", kBoth},
      {"cifs", "rw,nocase", kCasePreservedNames},
      {"iso9660", "ro", 0},
      {"udf", "ro", kBoth},
  };
  for (const auto& c : cases) {
    // Type and options are the only fields filled in, so the flags have to come from these two
    // without a look at the device or the folder.
    MountEntry entry;
    entry.fsType = c.type;
    entry.options = c.options;
    EXPECT_EQ(CaseFlagsOf(entry), c.flags) << c.type << " " << c.options;
  }
}

// ---- The drive table from fixture text ----

class DrivesTest : public testing::Test {
 protected:
  // Moves the letter memory into the temporary folder, so that rebuilds neither read nor change
  // the letters kept in the user's own config folder.
  void SetUp() override { SetDriveLetterMemoryFile(Memory()); }
  // Armed faults, the drive table and the memory path are state of the whole process and outlive
  // the fixture object. They are put back here so that one test's drives do not show up in the
  // next; TearDown runs before temp_ deletes its folder.
  void TearDown() override {
    faults::Clear();
    ResetDriveTable();
    SetDriveLetterMemoryFile("");
  }

  std::string Memory() const { return temp_.path() + "/drive-letters"; }
  // The letters of the drives that have a folder, by folder.
  static std::map<std::string, char> LetterOfFolder() {
    // Callers look folders up with [], which yields '\0' for a folder without a drive, so a
    // missing drive shows as a failed comparison with the expected letter.
    std::map<std::string, char> letters;
    for (const Drive& d : Drives()) letters[d.hostRoot] = d.letter;
    return letters;
  }

  // Must stay declared before system_, whose initializer calls temp_.path(): members are built in
  // the order of declaration.
  TempFolder temp_;
  FakeSystem system_{temp_.path()};
};

// A stick without a UUID, mounted where the desktop mounts it.
std::string Stick(int id, const std::string& name) {
  // `id` serves as mount id and as minor device number: Stick(40, "A") is mount 40 of device 8:40
  // at /media/ann/A. FakeSystem knows no such device, so the volume is remembered by its folder.
  return std::to_string(id) + " 1 8:" + std::to_string(id) + " / /media/ann/" + name +
         " rw - ext4 /dev/x rw\n";
}

TEST_F(DrivesTest, EveryKindOfMountGetsItsTypeLabelAndName) {
  // The disks must be in place before the rebuild, which joins each mount to its disk through the
  // device number: 8:17 leads to sdb1 and from there to sdb, which is removable.
  system_.AddDisk("sda", "8:0", false);
  system_.AddPartition("sda", "sda1", "8:1", "ROOT-UUID");
  system_.AddDisk("sdb", "8:16", true);
  system_.AddPartition("sdb", "sdb1", "8:17", "1234-ABCD", "WEB\\x20DISK");
  system_.AddDisk("sdc", "8:32", true);
  system_.AddPartition("sdc", "sdc1", "8:33", "");
  system_.AddDisk("sdd", "8:48", false);
  system_.AddPartition("sdd", "sdd1", "8:49", "DATA-UUID");
  system_.AddDiscDrive("sr0", "11:0");
  system_.AddDiscDrive("sr1", "11:1");
  // Of the sixteen mounts nine get a letter, dealt in the order of the text after C: for the root.
  // Kernel and desktop mounts get none, nor does /data, a fixed disk outside the usual media
  // folders; /srv/usb lies outside them too but gets one because its disk is removable. Of the two
  // mounts at /media/ann/iso the later one counts.
  const std::string text =
      "20 1 0:21 / /proc rw - proc proc rw\n"
      "21 1 0:6 / /dev rw - devtmpfs devtmpfs rw\n"
      "22 1 0:25 / /run rw - tmpfs tmpfs rw,mode=755\n"
      "23 1 0:30 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
      "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "40 1 8:17 / /media/ann/WEB\\040DISK rw - vfat /dev/sdb1 rw,fmask=0022\n"
      "41 1 0:50 / /mnt/share rw - cifs //nas/web rw,nocase\n"
      "42 1 0:51 / /home/ann/nfs rw - nfs4 nas:/export/home rw\n"
      "43 1 11:0 / /run/media/ann/DISC ro - iso9660 /dev/sr0 ro\n"
      "44 1 0:52 / /mnt/ram rw - tmpfs tmpfs rw\n"
      "45 1 8:33 / /srv/usb rw - ext4 /dev/sdc1 rw\n"
      "46 1 8:49 / /data rw - xfs /dev/sdd1 rw\n"
      "47 1 0:53 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
      "48 1 0:54 / /media/ann/box rw - fuse.sshfs ann@box:/srv/www rw\n"
      "49 1 0:55 / /media/ann/iso rw - tmpfs tmpfs rw\n"
      "50 1 7:0 / /media/ann/iso ro - iso9660 /dev/loop0 ro\n";  // hides the tmpfs
  RebuildDriveTable(text, system_.folders);

  const struct {
    char letter;
    const char* folder;
    DriveType type;
    const char* label;
    const char* remote;
    uint32_t flags;
  } expected[] = {
      {'C', "/", DriveType::Fixed, nullptr, "", kBoth},
      {'D', "/media/ann/WEB DISK", DriveType::Removable, "WEB DISK", "", kCasePreservedNames},
      {'E', "/mnt/share", DriveType::Remote, "", "\\\\nas\\web", kCasePreservedNames},
      {'F', "/home/ann/nfs", DriveType::Remote, "", "\\\\nas\\export\\home", kBoth},
      {'G', "/run/media/ann/DISC", DriveType::CdRom, "", "", 0},
      {'H', "/mnt/ram", DriveType::RamDisk, "", "", kBoth},
      {'I', "/srv/usb", DriveType::Removable, "", "", kBoth},  // removable, wherever it is
      {'J', "/media/ann/box", DriveType::Remote, "", "\\\\ann@box\\srv\\www", kBoth},
      {'K', "/media/ann/iso", DriveType::CdRom, "", "", 0},
      {'L', "", DriveType::CdRom, "", "", 0},  // sr1: a disc drive without a disc
  };
  std::vector<Drive> drives = AllDrives();
  // Has to stop the test on a mismatch, because the loop below uses the index of `drives` for
  // `expected` as well.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    const auto& e = expected[i];
    const Drive& d = drives[i];
    SCOPED_TRACE(std::string(1, e.letter));
    EXPECT_EQ(d.letter, e.letter);
    EXPECT_EQ(d.hostRoot, e.folder);
    EXPECT_EQ(d.type, e.type);
    if (e.label) {  // C: has the machine's own label
      EXPECT_EQ(d.label, e.label);
    }
    EXPECT_EQ(d.remoteName, e.remote);
    EXPECT_EQ(d.flags, e.flags);
  }
  EXPECT_TRUE(DriveTableProblems().empty());

  // The services, none of which touches a share here.
  EXPECT_EQ(LogicalDrives(), Bit('C') | Bit('D') | Bit('E') | Bit('F') | Bit('G') | Bit('H') |
                                 Bit('I') | Bit('J') | Bit('K') | Bit('L'));
  std::string remote;
  // The letter may be given in lower case, here and in the root paths below.
  EXPECT_TRUE(ReadNetworkConnection('e', remote));
  EXPECT_EQ(remote, "\\\\nas\\web");
  EXPECT_FALSE(ReadNetworkConnection('D', remote));
  EXPECT_EQ(DriveTypeOfRoot("e:\\"), DriveType::Remote);
  EXPECT_EQ(DriveTypeOfRoot("Q:\\"), DriveType::NoRootDir);
  // No medium: the drive is there, its volume cannot be read, and no path reaches it.
  VolumeInformation info;
  EXPECT_EQ(DriveTypeOfRoot("L:\\"), DriveType::CdRom);
  EXPECT_FALSE(ReadVolumeInformation("L:\\", info));
  EXPECT_FALSE(FindDrive('L'));
  // A mounted volume whose folder is gone (the fixture's are not there) cannot be read.
  EXPECT_FALSE(ReadVolumeInformation("D:\\", info));

  // The memory knows sticks by UUID, disc drives by device, others by folder.
  std::string memory = Slurp(Memory());
  EXPECT_NE(memory.find("D uuid:1234-ABCD\n"), std::string::npos) << memory;
  EXPECT_NE(memory.find("G optical:sr0\n"), std::string::npos) << memory;
  EXPECT_NE(memory.find("L optical:sr1\n"), std::string::npos) << memory;
  EXPECT_NE(memory.find("H path:/mnt/ram\n"), std::string::npos) << memory;
}

TEST_F(DrivesTest, BrokenMountLinesAreReportedAndTheRestIsRead) {
  // The broken line stands between two good ones, so D: for the stick shows that reading goes on
  // after it.
  RebuildDriveTable("1 0 8:1 / / rw - ext4 /dev/sda1 rw\nnonsense\n" + Stick(40, "A"),
                    system_.folders);
  EXPECT_EQ(LetterOfFolder()["/media/ann/A"], 'D');
  ASSERT_EQ(DriveTableProblems().size(), 1u);
  EXPECT_NE(DriveTableProblems()[0].find("nonsense"), std::string::npos);
}

TEST_F(DrivesTest, VolumesKeepTheirLettersAcrossRemovalsAndRestarts) {
  // None of these four sticks has a UUID or a disk in the fake system, so it is the folder that
  // identifies each one from step to step.
  const std::string root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  const std::string a = Stick(40, "A"), b = Stick(41, "B"), c = Stick(42, "C"), n = Stick(43, "N");
  const struct {
    const char* step;
    std::string mounts;
    bool restart;  // the program starts again: the letters come from the file
    std::map<std::string, char> letters;
  } steps[] = {
      {"three sticks",
       root + a + b + c,
       false,
       {{"/media/ann/A", 'D'}, {"/media/ann/B", 'E'}, {"/media/ann/C", 'F'}}},
      // The fault this mends: C moved from F: to E: when A left.
      {"the first one leaves", root + b + c, false, {{"/media/ann/B", 'E'}, {"/media/ann/C", 'F'}}},
      // A new stick leaves A's letter free for A.
      {"a new one comes",
       root + b + c + n,
       false,
       {{"/media/ann/B", 'E'}, {"/media/ann/C", 'F'}, {"/media/ann/N", 'G'}}},
      {"the first one returns",
       root + n + a,
       false,
       {{"/media/ann/N", 'G'}, {"/media/ann/A", 'D'}}},
      {"a restart, mounted in another order",
       root + c + n + a + b,
       true,
       {{"/media/ann/C", 'F'},
        {"/media/ann/N", 'G'},
        {"/media/ann/A", 'D'},
        {"/media/ann/B", 'E'}}},
  };
  // The steps share one table and one memory file, and each builds on the letters the one before
  // it left behind, so they cannot be reordered or run singly. In the third step D: is unused but
  // still belongs to A, which is why N goes past F: to G:.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // Dealt anew in mount order, C, N, A and B would get D, E, F and G. The expected F, G, D and E
    // can only come from what the earlier steps wrote to the file.
    if (s.restart) SetDriveLetterMemoryFile(Memory());
    RebuildDriveTable(s.mounts, system_.folders);
    std::map<std::string, char> letters = LetterOfFolder();
    // The root is present in every step and is left out of the expected maps.
    letters.erase("/");
    EXPECT_EQ(letters, s.letters);
  }
}

TEST_F(DrivesTest, ARebuildTellsWhichVolumesArrivedAndLeft) {
  const std::string root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
  RebuildDriveTable(root + Stick(40, "A") + Stick(41, "B"), system_.folders);
  // The changes hold the arrived letters first, then those that left. A had D: and B had E:; C
  // gets F: because D: stays reserved for A, so the result is {1 << 5, 1 << 3}. Rebuilding from
  // the same text afterwards must report nothing.
  EXPECT_EQ(RebuildDriveTable(root + Stick(41, "B") + Stick(42, "C"), system_.folders),
            (VolumeChanges{Bit('F'), Bit('D')}));
  EXPECT_EQ(RebuildDriveTable(root + Stick(41, "B") + Stick(42, "C"), system_.folders),
            VolumeChanges{});
}

TEST_F(DrivesTest, MappedLettersAndSharesSurviveARebuild) {
  TempFolder mapped;
  // The mapping comes before the rebuild, which would otherwise give D: to the stick as the first
  // letter after the root's.
  MapDrive('D', mapped.path(), DriveType::Remote, "Web", "\\\\srv\\web", kCasePreservedNames);
  MapShare("Srv", "Pages", mapped.path(), "Pages", kBoth);
  RebuildDriveTable("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" + Stick(40, "A"), system_.folders);

  EXPECT_EQ(LetterOfFolder()["/media/ann/A"], 'E');  // D: is taken by the mapping
  VolumeInformation info;
  ASSERT_TRUE(ReadVolumeInformation("d:\\", info));
  EXPECT_EQ(info.label, "Web");
  EXPECT_EQ(info.flags, kCasePreservedNames);
  std::string remote;
  ASSERT_TRUE(ReadNetworkConnection('D', remote));
  EXPECT_EQ(remote, "\\\\srv\\web");
  // Server and share names match without case, as drive letters do, and a path below the share's
  // root still finds the share. An unknown share on a known server counts as having no root.
  EXPECT_EQ(DriveTypeOfRoot("\\\\SRV\\pages\\"), DriveType::Remote);
  ASSERT_TRUE(ReadVolumeInformation("\\\\srv\\pages\\sub", info));
  EXPECT_EQ(info.label, "Pages");
  EXPECT_EQ(info.flags, kBoth);
  EXPECT_EQ(DriveTypeOfRoot("\\\\srv\\other\\"), DriveType::NoRootDir);
}

// A letter mapped while a rebuild works out the letters with the table
// unlocked, at the last moment before they go in: the rebuild works them out
// again, and the volume does not take the mapped letter over.
TEST_F(DrivesTest, ALetterMappedWhileARebuildWorksOutTheLettersStaysMapped) {
  TempFolder mapped;
  // Has to be armed before the call it interrupts: the mapping is made inside the
  // RebuildDriveTable below, after D: has been worked out for the stick.
  faults::RunAtNext(faults::Point::DriveLettersWorkedOut,
                    [folder = mapped.path()] { MapDrive('D', folder, DriveType::Remote, "Web"); });
  RebuildDriveTable("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" + Stick(40, "A"), system_.folders);

  std::optional<Drive> d = FindDrive('D');
  ASSERT_TRUE(d);
  EXPECT_EQ(d->hostRoot, mapped.path());
  EXPECT_EQ(d->label, "Web");
  EXPECT_EQ(LetterOfFolder()["/media/ann/A"], 'E');
  // The file must hold the letter from the second round. With D: from the first, the stick would
  // claim the mapped letter again after a restart.
  EXPECT_NE(Slurp(Memory()).find("E path:/media/ann/A\n"), std::string::npos) << Slurp(Memory());
}

TEST_F(DrivesTest, AMappedFolderThatIsGoneHasNoRootDirectory) {
  const std::string gone = temp_.path() + "/gone";
  for (DriveType type : {DriveType::Fixed, DriveType::Remote}) {
    // MapDrive accepts a folder that does not exist. Whether it is there is looked up at each
    // query, so the same mapping starts to work once the folder is made, with no rebuild in
    // between.
    MapDrive('M', gone, type, "Label");
    VolumeInformation info;
    EXPECT_EQ(DriveTypeOfRoot("M:\\"), DriveType::NoRootDir);
    EXPECT_FALSE(ReadVolumeInformation("M:\\", info));
    fs::create_directory(gone);
    EXPECT_EQ(DriveTypeOfRoot("m:"), type);
    EXPECT_TRUE(ReadVolumeInformation("m:\\", info));
    // Gone again, so that the next type also starts from a missing folder.
    fs::remove(gone);
  }
}

TEST_F(DrivesTest, ABrokenMemoryFileIsReportedAndKept) {
  // E: is claimed twice and the first claim stands. That leaves B without a remembered letter, so
  // it takes D:, the first free one, while A gets E: although it is mounted later.
  Spit(Memory(), "# my notes\nE path:/media/ann/A\nnonsense\nE path:/media/ann/B\n");
  RebuildDriveTable("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" + Stick(40, "B") + Stick(41, "A"),
                    system_.folders);
  // A kept E:; the line giving E: to B as well was not understood.
  EXPECT_EQ(LetterOfFolder()["/media/ann/A"], 'E');
  EXPECT_EQ(LetterOfFolder()["/media/ann/B"], 'D');
  // One problem for "nonsense" and one for the second claim to E:. The "#" line is a comment and
  // counts as none.
  EXPECT_EQ(DriveTableProblems().size(), 2u);
  // Writing the new letter for B must carry over what the user typed, including the lines that
  // were not understood, beside the entries now in force.
  std::string memory = Slurp(Memory());
  for (const char* line : {"# my notes\n", "nonsense\n", "E path:/media/ann/B\n",
                           "D path:/media/ann/B\n", "E path:/media/ann/A\n"})
    EXPECT_NE(memory.find(line), std::string::npos) << line << " missing from\n" << memory;
}

TEST_F(DrivesTest, AMemoryFileThatCannotBeReadOrWrittenIsNoFault) {
  const std::string mounts = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n" + Stick(40, "A");
  const struct {
    const char* why;
    std::string memory;
  } cases[] = {
      {"a folder where the file should be: not read, not replaced", temp_.path()},
      {"a folder that cannot be made: not written", "/proc/trimwell-none/drive-letters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    SetDriveLetterMemoryFile(c.memory);
    RebuildDriveTable(mounts, system_.folders);
    EXPECT_EQ(LetterOfFolder()["/media/ann/A"], 'D');
    ASSERT_EQ(DriveTableProblems().size(), 1u);
    EXPECT_NE(DriveTableProblems()[0].find(c.memory), std::string::npos);
  }
  // Had the memory been written by putting a new file in place, the folder could have been lost;
  // it must still be a folder.
  EXPECT_TRUE(fs::is_directory(temp_.path()));
}

TEST(DriveLetterMemoryTest, LivesInTheConfigFolder) {
  const char* xdg = getenv("XDG_CONFIG_HOME");
  // Copied now, since the setenv calls below may invalidate the pointer getenv returned. Later
  // `xdg` is just tested for null, to tell a variable that was unset from one that was set but
  // empty.
  std::string saved = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", "/home/ann/.cfg", 1);
  EXPECT_EQ(DriveLetterMemoryFile(), "/home/ann/.cfg/trimwell/drive-letters");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  if (const char* home = getenv("HOME")) {
    EXPECT_EQ(DriveLetterMemoryFile(), std::string(home) + "/.config/trimwell/drive-letters");
  }
  if (xdg)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

// ---- Real mounts, in a private mount namespace ----

class RealMountsTest : public testing::Test {
 protected:
  // There is no fake system here: the drives come from the machine's real mount table, so tests
  // must not count on a certain letter. Only the letter memory is redirected.
  void SetUp() override { SetDriveLetterMemoryFile(temp_.path() + "/drive-letters"); }
  void TearDown() override { SetDriveLetterMemoryFile(""); }

  // Returns a copy of the drive whose folder is exactly `folder`, so its letter can still be used
  // after the volume has left the table.
  static std::optional<Drive> DriveAt(const std::string& folder) {
    for (const Drive& d : Drives())
      if (d.hostRoot == folder) return d;
    return std::nullopt;
  }

  TempFolder temp_;
};

TEST_F(RealMountsTest, ATmpfsUnderMediaArrivesAsARamDiskAndLeaves) {
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  // Opened before the mount, so that the mount counts as a change since the watch began.
  MountTableWatch watch;
  ASSERT_GE(watch.Fd(), 0);
  std::string stick = media.Folder("stick");
  ASSERT_EQ(mount("stick", stick.c_str(), "tmpfs", 0, "size=1m"), 0);

  // The time limit turns a notice that never comes into a failed test instead of an endless wait.
  ASSERT_TRUE(watch.WaitForChange(std::chrono::seconds(10)));
  // Taken before DriveAt looks for the stick, as the test makes no refresh of its own between the
  // mount and the lookup.
  std::optional<VolumeChanges> arrived = watch.TakeChanges();
  std::optional<Drive> drive = DriveAt(stick);
  ASSERT_TRUE(drive);
  EXPECT_EQ(drive->type, DriveType::RamDisk);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(*arrived, (VolumeChanges{Bit(drive->letter), 0}));
  VolumeInformation info;
  ASSERT_TRUE(ReadVolumeInformation(std::string(1, drive->letter) + ":\\", info));
  EXPECT_EQ(info.flags, kBoth);

  ASSERT_EQ(umount(stick.c_str()), 0);
  ASSERT_TRUE(watch.WaitForChange(std::chrono::seconds(10)));
  // Leaving is reported under the letter the stick had on arrival, in the second mask this time,
  // with nothing in the first.
  EXPECT_EQ(watch.TakeChanges(), (VolumeChanges{0, Bit(drive->letter)}));
  EXPECT_FALSE(LogicalDrives() & Bit(drive->letter));
}

TEST_F(RealMountsTest, AnExt4ImageReadsBackItsLabel) {
  if (system("command -v mkfs.ext4 >/dev/null") != 0) GTEST_SKIP() << "mkfs.ext4 is missing";
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  std::string image = temp_.path() + "/web.img", folder = media.Folder("web");
  Spit(image, "");
  // Stretches the empty file to 16 * 1048576 = 16777216 bytes without writing them; mkfs.ext4
  // takes the size of the file system from it.
  ASSERT_EQ(truncate(image.c_str(), 16 << 20), 0);
  ASSERT_EQ(system(("mkfs.ext4 -q -L 'Web Disk' " + image).c_str()), 0);
  // Containers often have no loop devices, which says nothing about the code under test, so the
  // test is skipped rather than failed.
  if (system(("mount -o loop " + image + " " + folder).c_str()) != 0)
    GTEST_SKIP() << "no loop device to mount the image";
  // No watch runs in this test, so the table has to be told to read the mounts again before the
  // image can be found.
  RefreshDriveTable();
  std::optional<Drive> drive = DriveAt(folder);
  ASSERT_TRUE(drive);
  VolumeInformation info;
  // The root is given without its backslash here, which must work as well as the full form.
  ASSERT_TRUE(ReadVolumeInformation(std::string(1, drive->letter) + ":", info));
  EXPECT_EQ(info.label, "Web Disk");
  EXPECT_EQ(info.flags, kBoth);
  EXPECT_EQ(drive->type, DriveType::Fixed);  // a loop device is no removable disk
  EXPECT_EQ(umount(folder.c_str()), 0);
}

// A network share whose server never answers: a FUSE mount with no process
// behind it, of type sshfs. Every look at its folder blocks until the mount
// is torn down, as on a dead NFS server.
TEST_F(RealMountsTest, ADeadShareDoesNotHangTheDriveServices) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
  RUN_IN_PRIVATE_MOUNT_NAMESPACE();
  alarm(120);  // a hang fails the test rather than stalling the run
  test::MediaScaffold media;
  ASSERT_TRUE(media.ok());
  std::string folder = media.Folder("dead");
  // This descriptor is the server's end of the mount. Nothing reads from it, so the kernel's
  // requests stay unanswered; it must stay open until the checks are done, because closing it ends
  // the blocking.
  int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fuse, 0);
  // Hands the kernel that descriptor. rootmode is octal, and 40000 says that the root of the mount
  // is a directory.
  std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0";
  ASSERT_EQ(mount("ann@deadhost:/srv", folder.c_str(), "fuse.sshfs", 0, options.c_str()), 0);

  // Already part of the check: building the table must not look into the folder without a limit,
  // or the test would stop here.
  RefreshDriveTable();
  std::optional<Drive> drive = DriveAt(folder);
  ASSERT_TRUE(drive);
  std::string root = std::string(1, drive->letter) + ":\\";
  EXPECT_EQ(DriveTypeOfRoot(root), DriveType::Remote);
  std::string remote;
  ASSERT_TRUE(ReadNetworkConnection(drive->letter, remote));
  // Comes from the source given to mount, "ann@deadhost:/srv", so it can be told without an answer
  // from the server.
  EXPECT_EQ(remote, "\\\\ann@deadhost\\srv");
  VolumeInformation info;
  EXPECT_FALSE(ReadVolumeInformation(root, info));  // gave up after the time limit

  close(fuse);  // aborts the connection: the abandoned look returns
  // Detaches the mount at once even if something still holds it, where a plain umount could fail
  // as busy.
  umount2(folder.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace trimwell::platform
