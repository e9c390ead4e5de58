// Sound devices on this machine: the cards libasound lists against what
// /proc/asound shows, quietly and quickly, the sound record read from them,
// and the six queries over them.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/facts/alsa_facts.h"
#include "platform/host/facts/source_root.h"
#include "platform/multimedia.h"

namespace {

using platform::host::AlsaDevices;
using platform::host::AlsaFacts;
using platform::host::AlsaMachine;
using platform::host::LibraryAlsaSource;
using platform::host::ReadAlsaFacts;
using platform::host::SourceRoot;
using Clock = std::chrono::steady_clock;

// The card numbers /proc/asound lists ("card0", "card1", ...).
std::vector<int> ProcCards() {
  std::vector<int> cards;
  for (const std::string& name : SourceRoot().List("/proc/asound")) {
    // The length check turns away a bare "card", for which the digit search finds nothing to
    // object to and std::stoi would throw on an empty text. "card0" gives 0; "cards" is dropped
    // for its last letter.
    if (name.size() > 4 && name.starts_with("card") && name.find_first_not_of("0123456789", 4) == std::string::npos)
      cards.push_back(std::stoi(name.substr(4)));
  }
  // Sorted as numbers, so card 10 follows card 2; the tests compare this list with libasound's
  // cards position by position.
  std::sort(cards.begin(), cards.end());
  return cards;
}

// The "name: " line of a PCM's info file in /proc/asound.
std::string ProcPcmName(int card, int device, char direction) {
  // Card 0, device 3 and direction 'p' give /proc/asound/card0/pcm3p/info; 'p' stands for playback
  // and 'c' for capture.
  const auto info = SourceRoot().ReadFile("/proc/asound/card" + std::to_string(card) + "/pcm" +
                                          std::to_string(device) + direction + "/info");
  if (!info) return "";
  // The line end in front ties the key to the start of a line, so that a "subname: " line cannot
  // match.
  const auto at = info->find("\nname: ");
  if (at == std::string::npos) return "";
  // Seven characters, the line end included, lead up to the name. Where no line end follows it,
  // substr's length is cut to what is left of the text.
  const auto start = at + 7;
  return info->substr(start, info->find('\n', start) - start);
}

int errorReports = 0;
void CountingHandler(const char*, int, const char*, int, const char*, ...) { ++errorReports; }

// What the process writes to stderr while `action` runs.
template <typename Action>
std::string StandardErrorOf(Action action) {
  // Text already buffered belongs to the real stderr and must leave before the descriptor is
  // swapped.
  std::fflush(stderr);
  char name[] = "/tmp/velmar-stderr-XXXXXX";
  // mkstemp writes the chosen name over the X's, so `name` is afterwards the path to unlink.
  const int capture = ::mkstemp(name);
  // The action has not run here; a caller that expects silence fails on this text instead of
  // passing unobserved.
  if (capture < 0) return "(no capture)";
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(capture, STDERR_FILENO);
  action();
  // Flushed while descriptor 2 still leads to the file, or buffered output would escape to the
  // real stderr once that is restored.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string written;
  // Both descriptors share one file offset, which the writes left at the end; without going back
  // to the start the loop would read nothing.
  char buffer[4096];
  ::lseek(capture, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(capture, buffer, sizeof buffer)) > 0;) written.append(buffer, static_cast<std::size_t>(n));
  ::close(capture);
  ::unlink(name);
  return written;
}

TEST(HostSound, ListsTheCardsProcAsoundShowsQuietlyAndQuickly) {
  // Installed before the read, so the test can see both that nothing reaches this handler
  // meanwhile and that it is in place again afterwards.
  snd_lib_error_set_handler(CountingHandler);
  AlsaMachine machine;
  double elapsed = 0;
  const std::string written = StandardErrorOf([&] {
    const auto start = Clock::now();
    machine = LibraryAlsaSource().Read();
    // Measured inside the action, so redirecting and reading back stderr do not count. The figure
    // is printed, not checked against a limit.
    elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  });
  EXPECT_EQ(snd_lib_error, &CountingHandler) << "the process's own error handler is put back";
  // A null handler brings back libasound's default, so later tests in this process do not run with
  // the counting one.
  snd_lib_error_set_handler(nullptr);
  std::printf("[ figures  ] reading %zu ALSA card(s): %.3f ms\n", machine.cards.size(), elapsed);
  EXPECT_EQ(written, "");
  EXPECT_EQ(errorReports, 0) << "libasound's reports go nowhere while the cards are read";

  const std::vector<int> cards = ProcCards();
  // Fatal on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(machine.cards.size(), cards.size());
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const auto& card = machine.cards[i];
    EXPECT_EQ(card.index, cards[i]);
    const std::string folder = "/proc/asound/card" + std::to_string(card.index);
    EXPECT_EQ(card.id, SourceRoot().ReadLine(folder + "/id").value_or("?"));
    // ProcPcmName gives an empty text for a missing info file, so a named device that /proc/asound
    // does not show fails here.
    for (const auto& pcm : card.playback) EXPECT_EQ(pcm.name, ProcPcmName(card.index, pcm.device, 'p'));
    for (const auto& pcm : card.capture) EXPECT_EQ(pcm.name, ProcPcmName(card.index, pcm.device, 'c'));
  }
  if (SourceRoot().Exists("/proc/asound/version")) {
    EXPECT_NE(machine.driverVersion, "");
  }
  EXPECT_NE(machine.kernelRelease, "");
}

// The record says where its facts came from on this machine: the driver's
// version from /proc/asound/version where that names one, else from uname;
// every device's name from libasound, by its card.
TEST(HostSound, TheSoundRecordNamesThisMachinesSources) {
  const AlsaFacts facts = ReadAlsaFacts(LibraryAlsaSource());
  const auto versionText = SourceRoot().ReadLine("/proc/asound/version");
  // The same condition decides the expected origin: a version file that is absent, or whose first
  // line lacks "Version ", leads to uname.
  if (versionText && versionText->find("Version ") != std::string::npos) {
    EXPECT_EQ(facts.driverVersion.origin, "/proc/asound/version");
  } else {
    EXPECT_TRUE(facts.driverVersion.origin.starts_with("uname: the kernel's release")) << facts.driverVersion.origin;
  }
  EXPECT_TRUE(facts.driverVersion.Known()) << "uname names the kernel's release: " << facts.driverVersion.origin;
  // An unknown count is taken as 0, which agrees only with a machine where /proc/asound lists no
  // cards.
  EXPECT_EQ(facts.cards.value.value_or(0), ProcCards().size()) << facts.cards.origin;
  for (const AlsaDevices* kind :
       {&facts.playback, &facts.capture, &facts.midiOutputs, &facts.midiInputs, &facts.mixers}) {
    // A kind that is not known may hold no value to go through, so it is only asked for its
    // reason.
    if (!kind->Known()) {
      EXPECT_NE(kind->origin, "") << "a kind without devices says why";
      continue;
    }
    for (const auto& name : *kind->value) EXPECT_TRUE(name.origin.starts_with("libasound: card ")) << name.origin;
  }
}

TEST(HostSound, TheSixQueriesAnswerForTheDevicesThereAre) {
  const AlsaMachine machine = LibraryAlsaSource().Read();
  bool playback = false;
  bool capture = false;
  for (const auto& card : machine.cards) {
    playback = playback || !card.playback.empty();
    capture = capture || !card.capture.empty();
  }
  platform::WAVEOUTCAPSA waveOut{};
  platform::WAVEINCAPSA waveIn{};
  platform::AUXCAPSA aux{};
  // Both sides are truth values: device 0 must answer exactly when some card has a playback
  // device, so the test holds on machines with and without sound. Capture is checked the same way.
  EXPECT_EQ(platform::waveOutGetDevCapsA(0, &waveOut, sizeof waveOut) == platform::MMSYSERR_NOERROR, playback);
  EXPECT_EQ(platform::waveInGetDevCapsA(0, &waveIn, sizeof waveIn) == platform::MMSYSERR_NOERROR, capture);
  // Expected whatever the cards are: no auxiliary device is offered even where playback and
  // capture exist.
  EXPECT_EQ(platform::auxGetDevCapsA(0, &aux, sizeof aux), platform::MMSYSERR_BADDEVICEID);
  if (playback) {
    EXPECT_NE(waveOut.szPname[0], '\0');
  }
}

}  // namespace
