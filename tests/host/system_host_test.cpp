// Memory status, system information, version and names of this machine,
// compared with what its own tools report.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "platform/accounts.h"
#include "platform/host/host_services.h"
#include "platform/host/kernel/last_error.h"
#include "platform/kernel.h"
#include "platform/system.h"
#include "tests/host/shell.h"

namespace {

using namespace platform;

// The largest 32-bit value, which stands for any figure that does not fit in the field.
constexpr DWORD kOverflow = 0xFFFF'FFFF;

using velmar::testing::Shell;

// Without a newline, find gives npos and the whole text is returned.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Text that does not start with a number gives 0, which is why callers assert that key figures are
// above zero.
std::uint64_t Number(const std::string& text) {
  std::uint64_t value = 0;
  std::istringstream(text) >> value;
  return value;
}

// A figure in bytes as a 32-bit field holds it: beyond 32 bits the overflow mark.
DWORD Fitted(std::uint64_t bytes) { return bytes > kOverflow ? kOverflow : static_cast<DWORD>(bytes); }

// Runs `work` in a child process (to change its identity or limits there)
// and gives what it returned.
std::string InChild(const std::function<std::string()>& work) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    const std::string result = work();
    // The result travels in one write, so it should stay short enough to fit the pipe.
    const ssize_t written = ::write(ends[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(ends[1]);
  // The parent has closed its own write end by now; otherwise the read loop would never see the
  // end of the data.
  std::string result;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(ends[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<std::size_t>(n));
  ::close(ends[0]);
  // The child is waited for after the pipe is drained; the other way round, a child blocked on a
  // full pipe would never exit.
  int status = 0;
  ::waitpid(child, &status, 0);
  return result;
}

// Packs the outcome into one string, so that it can also come back from a child process: "root 5"
// on success, "failed" and the error code otherwise. The capacity must not exceed the 256 bytes of
// the buffer.
std::string UserName(DWORD capacity = 30) {
  char buffer[256] = {};
  DWORD size = capacity;
  if (!GetUserNameA(buffer, &size)) return "failed " + std::to_string(System().GetLastError());
  return std::string(buffer) + " " + std::to_string(size);
}

// The thread has one last error, whichever service's call failed last.
TEST(HostSystem, KernelAndSystemCallsShareTheThreadsLastError) {
  // Fails a call on one service and reads the error through the other and through the free
  // function, then repeats this the other way round.
  ASSERT_EQ(HostKernel().SetPriorityClass(nullptr, NORMAL_PRIORITY_CLASS), 0);
  EXPECT_EQ(HostSystem().GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(platform::GetLastError(), ERROR_INVALID_HANDLE);
  ASSERT_EQ(HostSystem().GetVersionExA(nullptr), 0);
  EXPECT_EQ(HostKernel().GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(HostSystem, ComputerNameIsTheHostNameThatHostnamePrints) {
  const std::string expected = FirstLine(Shell("hostname 2>/dev/null"));
  ASSERT_FALSE(expected.empty()) << "hostname printed nothing";
  char buffer[256] = {};
  DWORD size = sizeof buffer;
  ASSERT_EQ(GetComputerNameA(buffer, &size), 1);
  EXPECT_EQ(std::string(buffer), expected);
  // On success the size leaves out the terminating zero; on failure it is the size needed, zero
  // included. For the name "box", a size of 3 is refused and comes back as 4.
  EXPECT_EQ(size, expected.size());

  size = static_cast<DWORD>(expected.size());  // no room for the zero
  EXPECT_EQ(GetComputerNameA(buffer, &size), 0);
  EXPECT_EQ(System().GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, expected.size() + 1);
}

TEST(HostSystem, UserNameIsTheEffectiveUserThatIdPrints) {
  const std::string expected = FirstLine(Shell("id -un 2>/dev/null"));
  ASSERT_FALSE(expected.empty()) << "id printed nothing";
  // Unlike the computer name, a user name's size counts the terminating zero on success, so a
  // capacity of exactly the name's length is one too small.
  EXPECT_EQ(UserName(256), expected + " " + std::to_string(expected.size() + 1));
  EXPECT_EQ(UserName(static_cast<DWORD>(expected.size())), "failed " + std::to_string(ERROR_INSUFFICIENT_BUFFER));
}

TEST(HostSystem, UserNameFollowsTheEffectiveUserAndFailsForOneWithoutAnAccount) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing the user needs root";
  const std::string nobody = InChild([] {
    // The group ids go first: once the user id is no longer root's, the process may not change
    // them.
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) return std::string("no setuid");
    return UserName() + " / " + FirstLine(Shell("id -un 2>/dev/null"));
  });
  // The last word is what id printed. The whole string is then rebuilt from it, for example
  // "nobody 7 / nobody", so both sources must agree.
  const std::string name = nobody.substr(nobody.rfind(' ') + 1);
  ASSERT_FALSE(name.empty()) << nobody;
  EXPECT_EQ(nobody, name + " " + std::to_string(name.size() + 1) + " / " + name);

  // A user id that the user database does not know, whatever USER says; id
  // prints the bare number then.
  const std::string unknown = InChild([] {
    ::setenv("USER", "root", 1);
    ::setenv("LOGNAME", "root", 1);
    // Root's name in the environment and an unknown effective id must lead to a failure, not to
    // "root".
    if (::setresuid(3'999'999, 3'999'999, 3'999'999) != 0) return std::string("no setuid");
    return UserName() + " / " + FirstLine(Shell("id -un 2>/dev/null"));
  });
  EXPECT_EQ(unknown, "failed " + std::to_string(host::ERROR_NONE_MAPPED) + " / 3999999");
}

TEST(HostSystem, VersionIsTheKernelReleaseThatUnamePrints) {
  const std::string release = FirstLine(Shell("uname -r"));
  unsigned major = 0, minor = 0, build = 0;
  // Two numbers are enough: 6.8.0-45-generic gives 6, 8 and 0, while a release such as 6.8-rc1
  // leaves the build at 0.
  ASSERT_GE(std::sscanf(release.c_str(), "%u.%u.%u", &major, &minor, &build), 2) << release;
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_EQ(GetVersionExA(&info), 1);
  EXPECT_EQ(info.dwMajorVersion, major);
  EXPECT_EQ(info.dwMinorVersion, minor);
  EXPECT_EQ(info.dwBuildNumber, build);
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_STREQ(info.szCSDVersion, "");

  OSVERSIONINFOA wrong{};
  // One byte short of the structure, which has to be refused instead of partly filled.
  wrong.dwOSVersionInfoSize = sizeof wrong - 1;
  EXPECT_EQ(GetVersionExA(&wrong), 0);
  EXPECT_EQ(System().GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(HostSystem, SystemInformationAgreesWithNprocGetconfSysctlAndCpuinfo) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);

  // nproc counts what the process may run on, unless told otherwise.
  const std::uint64_t processors = Number(Shell("env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc"));
  ASSERT_GT(processors, 0u);
  // The mask of active processors has 32 bits, so the count is expected to stop at 32 too.
  EXPECT_EQ(info.dwNumberOfProcessors, std::min<std::uint64_t>(processors, 32));
  if (processors <= 32) {
    // Compares the number of set bits and not their positions, since the process may be confined
    // to processors that are not the first ones.
    EXPECT_EQ(static_cast<DWORD>(std::popcount(info.dwActiveProcessorMask)), processors);
  }

  const DWORD pageSize = static_cast<DWORD>(Number(Shell("getconf PAGESIZE")));
  EXPECT_EQ(info.dwPageSize, pageSize);
  EXPECT_EQ(info.dwAllocationGranularity, pageSize);
  EXPECT_EQ(info.lpMinimumApplicationAddress, Number(Shell("cat /proc/sys/vm/mmap_min_addr")));
  // A 64-bit process's user space ends far beyond what 32 bits hold.
  EXPECT_EQ(info.lpMaximumApplicationAddress, kOverflow);

  const std::string machine = FirstLine(Shell("uname -m"));
  if (machine != "x86_64" && machine != "i686") {
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_UNKNOWN);
    return;
  }
  EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_INTEL);
  // The kernel shows the same display family and model.
  const auto cpuinfo = [](const char* field) {
    // The tab after the field name keeps "model" from matching "model name", and the exit stops at
    // the first processor, as the file repeats the fields for each.
    return Number(Shell(std::string("awk -F': ' '/^") + field + "\\t/ {print $2; exit}' /proc/cpuinfo"));
  };
  EXPECT_EQ(info.wProcessorLevel, cpuinfo("cpu family"));
  // The model goes in the high byte and the stepping in the low one: model 158 (0x9E) and stepping
  // 10 give 0x9E0A.
  EXPECT_EQ(info.wProcessorRevision, (cpuinfo("model") << 8) | cpuinfo("stepping"));
  EXPECT_EQ(info.dwProcessorType, cpuinfo("cpu family") >= 5 ? PROCESSOR_INTEL_PENTIUM : PROCESSOR_INTEL_486);
}

TEST(HostSystem, MemoryStatusAgreesWithMeminfo) {
  const auto meminfo = [](const char* field) {
    // The file gives its figures in units of 1024 bytes.
    return Number(Shell(std::string("awk '/^") + field + ":/ {print $2; exit}' /proc/meminfo")) * 1024;
  };
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  const std::uint64_t total = meminfo("MemTotal");
  const std::uint64_t available = meminfo("MemAvailable");
  ASSERT_GT(total, 0u);
  EXPECT_EQ(status.dwLength, sizeof status);
  EXPECT_EQ(status.dwTotalPhys, Fitted(total));
  // Read at another moment: free memory moves a little meanwhile.
  if (available < 0xF000'0000u) {
    // Allows 64 MiB of drift between the two readings.
    EXPECT_NEAR(status.dwAvailPhys, available, 64 << 20);
  } else {
    // Close to the 32-bit limit or beyond it, the field may hold the overflow mark or a value just
    // below it, so a lower bound is all that is checked.
    EXPECT_GE(status.dwAvailPhys, 0xE000'0000u);
  }
  // The share in use, in percent: 16 GiB in total with 12 GiB available gives 25, with 2 points
  // allowed for drift.
  EXPECT_NEAR(status.dwMemoryLoad, (total - available) * 100 / total, 2);

  // Mode 2 is strict overcommit, where the kernel enforces CommitLimit; in the other modes the
  // expected total is memory plus swap.
  const bool strict = FirstLine(Shell("cat /proc/sys/vm/overcommit_memory")) == "2";
  const std::uint64_t commitLimit = strict ? meminfo("CommitLimit") : total + meminfo("SwapTotal");
  EXPECT_EQ(status.dwTotalPageFile, Fitted(commitLimit));

  // The user part of a 64-bit process, unlimited, is beyond 32 bits.
  struct rlimit limit {};
  ::getrlimit(RLIMIT_AS, &limit);
  if (limit.rlim_cur == RLIM_INFINITY) {
    EXPECT_EQ(status.dwTotalVirtual, kOverflow);
    EXPECT_EQ(status.dwAvailVirtual, kOverflow);
  }
}

TEST(HostSystem, VirtualMemoryIsTheAddressSpaceLimitAndWhatIsNotMappedOfIt) {
  // A child takes the limit, because lowering it here would constrain the tests that run later in
  // this process.
  const std::string figures = InChild([] {
    struct rlimit limit {};
    limit.rlim_cur = 1ull << 30;
    ::getrlimit(RLIMIT_AS, &limit);
    // A soft limit may not exceed the hard one, so the smaller of the two is requested.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 1ull << 30);
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return std::string("no limit");
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    // The shell runs after the reading, so the reading sees only this process.
    const std::uint64_t mapped =
        Number(Shell("awk '/^VmSize:/ {print $2}' /proc/" + std::to_string(::getpid()) + "/status")) * 1024;
    return std::to_string(status.dwTotalVirtual) + " " + std::to_string(status.dwAvailVirtual) + " " +
           std::to_string(mapped);
  });
  std::uint64_t total = 0, available = 0, mapped = 0;
  // A message such as "no limit" fails to parse and leaves mapped at 0, so the assertion below
  // stops the test and prints it.
  std::istringstream(figures) >> total >> available >> mapped;
  ASSERT_GT(mapped, 0u) << figures;
  EXPECT_EQ(total, 1u << 30);
  // What is available is the limit minus what is already mapped; 16 MiB of slack covers mappings
  // made between the two readings.
  EXPECT_NEAR(static_cast<double>(available), static_cast<double>(total - mapped), 16 << 20);
}

}  // namespace
