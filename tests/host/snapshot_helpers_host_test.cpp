// The version resources, loaded modules and BIOS memory of this machine.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/firmware.h"
#include "platform/host/files/host_path.h"
#include "platform/modules.h"
#include "platform/version.h"
#include "sysinfo/brisel_sys_info.h"
#include "tests/unit/pe_test_image.h"
#include "tests/unit/temporary_tree.h"

namespace {

using sysinfo::TBriselSysInfo;
namespace fs = std::filesystem;

// --- Paths ---

struct PathCase {
  // The path as a caller would pass it, in Windows or host notation.
  const char* given;
  // Empty when the path has no place in the host's file tree, which is a different answer from an
  // empty path.
  std::optional<std::string> expected;
};

// Runs the cases against a fixed drive table, so the results do not depend on what is mounted on
// the machine that runs the tests.
class HostPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  // C: at the root and D: a RAM disk at /mnt/ram; E: a floppy drive without a disk.
  static std::vector<platform::host::HostDrive> Drives() {
    platform::host::HostDrive c, d, e;
    c.letter = 'C';
    c.mounted = true;
    c.mount.mountPoint = "/";
    d.letter = 'D';
    d.mounted = true;
    d.mount.mountPoint = "/mnt/ram";
    // E gets a letter and nothing else, so its mounted flag and mount point keep their defaults;
    // the case E:\SETUP.DLL expects no path from it.
    e.letter = 'E';
    return {c, d, e};
  }
};

TEST_P(HostPathTest, DriveLettersAreMountPointsAndBackslashesSeparate) {
  EXPECT_EQ(platform::host::HostPathOf(GetParam().given, Drives()), GetParam().expected);
}

// The letter matches in either case, while the rest of the path keeps its spelling: c:\bde gives
// /bde. C:BDE, which Windows reads relative to the drive's current folder, resolves from the root
// here. A path without a drive just has its separators changed. An unlisted drive (F:) and a
// network share give no path at all.
INSTANTIATE_TEST_SUITE_P(
    Paths, HostPathTest,
    ::testing::Values(PathCase{"C:\\BDE\\IDAPI32.DLL", "/BDE/IDAPI32.DLL"}, PathCase{"c:\\bde", "/bde"},
                      PathCase{"C:", "/"}, PathCase{"C:BDE", "/BDE"}, PathCase{"/usr/lib/x.dll", "/usr/lib/x.dll"},
                      PathCase{"BDE\\IDAPI32.DLL", "BDE/IDAPI32.DLL"},
                      PathCase{"D:\\BDE\\IDAPI32.DLL", "/mnt/ram/BDE/IDAPI32.DLL"}, PathCase{"d:", "/mnt/ram"},
                      PathCase{"E:\\SETUP.DLL", std::nullopt}, PathCase{"F:\\BDE\\IDAPI32.DLL", std::nullopt},
                      PathCase{"\\\\server\\share\\x.dll", std::nullopt}));

TEST(HostPath, DriveCIsTheRootOfThisMachine) {
  EXPECT_EQ(platform::host::HostPathOf("C:\\etc\\hostname"), "/etc/hostname");
}

// --- Version resources of real files ---

class VersionHostTest : public ::testing::Test {
 protected:
  // A private folder of its own (mkdtemp), removed with the test.
  const velmar::testing::TemporaryTree tree;
  // Must stay declared after tree: members are initialised in declaration order, and this one
  // reads tree.Root().
  const fs::path folder{tree.Root()};

  // A fatal failure here keeps the test body from running; with an empty root the files would land
  // in the working directory.
  void SetUp() override { ASSERT_FALSE(tree.Root().empty()); }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = folder / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  // The same file as the registry would name it, on drive C.
  static std::string OnDriveC(std::string path) {
    // Works on its own copy of the path: /tmp/t/IDAPI32.DLL becomes C:\tmp\t\IDAPI32.DLL, which
    // names the same file as long as C: is the root.
    for (char& c : path)
      if (c == '/') c = '\\';
    return "C:" + path;
  }
};

TEST_F(VersionHostTest, ReadsTheFixedFileVersionOfAnImage) {
  // Each half packs two 16-bit numbers, high word first: 0x00050000 is 5 and 0, 0x001E0190 is 0x1E
  // = 30 and 0x190 = 400, hence 5.0.30.400.
  const std::string path = Write("IDAPI32.DLL", velmar::testing::BuildPeImage({.fileVersionMS = 0x00050000,
                                                                               .fileVersionLS = 0x001E0190})
                                                    .bytes);
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion(path), "5.0.30.400");
  EXPECT_EQ(TBriselSysInfo::ReadFileVersion(OnDriveC(path)), "5.0.30.400");
}

TEST_F(VersionHostTest, OtherFilesHaveNone) {
  const std::string noVersion = Write("NOVER.DLL", velmar::testing::BuildPeImage({.withVersion = false}).bytes);
  // Starts with the signature of an executable and ends right after it, so a reader that goes on
  // to the headers runs out of bytes.
  const std::string text = Write("README.TXT", {'M', 'Z'});
  const std::string pipe = (folder / "PIPE.DLL").string();
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that does not
  // check the file type would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

  // The list also holds a folder, a file that does not exist, a device that never reaches an end,
  // and this test's own ELF program.
  for (const std::string& path : {noVersion, text, pipe, folder.string(), (folder / "MISSING.DLL").string(),
                                  std::string("/dev/zero"), std::string("/proc/self/exe")})
    EXPECT_EQ(TBriselSysInfo::ReadFileVersion(path), "") << path;
}

// --- Loaded modules ---

bool IsLoaded(const std::string& fileName) {
  // Carries the wanted name in and the answer out through the void pointer, since a lambda
  // converts to the C callback type only without captures.
  struct Search {
    std::string name;
    bool found = false;
  } search{fileName};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (fs::path(path).filename() == s->name) s->found = true;
        // Zero lets the walk go on; a nonzero result would end it.
        return 0;
      },
      &search);
  return search.found;
}

TEST(ModulesHost, FindsALoadedLibraryAndItsExports) {
  const platform::HMODULE libc = platform::GetModuleHandleA("libc.so.6");
  ASSERT_NE(libc, nullptr);
  // Module names match regardless of case, as on Windows, and lead to the same handle.
  EXPECT_EQ(platform::GetModuleHandleA("LIBC.SO.6"), libc);
  const auto entry = reinterpret_cast<pid_t (*)()>(platform::GetProcAddress(libc, "getpid"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), getpid());
  EXPECT_EQ(platform::GetProcAddress(libc, "NoSuchFunction"), nullptr);
}

TEST(ModulesHost, ALibraryOnDiskThatNoOneLoadedIsNotFoundAndStaysUnloaded) {
  for (const char* candidate : {"libz.so.1", "libbz2.so.1.0", "liblzma.so.5", "libexpat.so.1"}) {
    // RTLD_NOLOAD yields a handle just for a library that is already resident. That handle counts
    // as a reference, so it is closed again before the next candidate is tried.
    void* already = dlopen(candidate, RTLD_LAZY | RTLD_NOLOAD);
    if (already != nullptr) {
      dlclose(already);
      continue;
    }
    if (!fs::exists(fs::path("/usr/lib/x86_64-linux-gnu") / candidate) && !fs::exists(fs::path("/lib") / candidate))
      continue;
    // The lookup comes first, so that the check after it also catches a lookup that loads the
    // library as a side effect.
    EXPECT_EQ(platform::GetModuleHandleA(candidate), nullptr);
    EXPECT_FALSE(IsLoaded(candidate));
    return;
  }
  GTEST_SKIP() << "no unloaded library found on disk to try";
}

TEST(ModulesHost, TheSetupLibraryIsNeverLoaded) {
  // Clears the shared handle and entry point, so the query cannot answer from what an earlier test
  // left there.
  sysinfo::SetupModuleHandle = nullptr;
  sysinfo::SetupGetVersionEntry = nullptr;
  platform::DWORD version = 0;
  platform::DWORD revision = 0;
  EXPECT_EQ(TBriselSysInfo::QuerySetupVersion(version, revision), 0);
  EXPECT_FALSE(IsLoaded("dsetup.dll"));
  EXPECT_EQ(sysinfo::SetupModuleHandle, nullptr);
}

// --- BIOS memory ---

TEST(FirmwareHost, ReadsEndAtTheFirstMegabyte) {
  platform::BYTE buffer[2];
  // 0xFFFFF is the last address below one megabyte, so the second byte of this read would lie at
  // 0x100000, past the end.
  EXPECT_FALSE(platform::ReadLinearMemory(0xFFFFF, buffer, 2));
  EXPECT_FALSE(platform::ReadLinearMemory(0x100000, buffer, 1));
  EXPECT_EQ(TBriselSysInfo::ReadBiosString(0x100000), "");
}

TEST(FirmwareHost, TheBiosNameIsTextOrAFault) {
  const std::string name = TBriselSysInfo::ReadBiosString(0xFE061);
  // Without a readable memory device every read faults.
  if (access("/dev/mem", R_OK) != 0) {
    EXPECT_EQ(name, "");
  }
  // The name has to stop before a terminating zero instead of carrying it along.
  EXPECT_EQ(name.find('\0'), std::string::npos);
}

}  // namespace
