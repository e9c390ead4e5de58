#include "app/memory_margin.h"

#include <pthread.h>
#include <sys/mman.h>

#include <QDBusConnection>
#include <QFontDatabase>
#include <cstddef>

namespace {

// Loading the font configuration and database takes a few MiB of address
// space; showing and painting the window some hundred KiB.
constexpr std::size_t kFontsMargin = std::size_t{8} << 20;
constexpr std::size_t kShowMargin = std::size_t{1} << 20;

// Whether `bytes` more of address space can still be had: a mapping of that
// size is made and given back at once, no page of it touched.
bool AddressSpaceLeft(std::size_t bytes) {
  void* probe = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, bytes);
  return true;
}

// The stack a new thread gets by default, which its start reserves.
std::size_t DefaultThreadStack() {
  pthread_attr_t attributes;
  std::size_t size = std::size_t{8} << 20;  // the C library's usual default
  if (pthread_getattr_default_np(&attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
  }
  return size;
}

}  // namespace

bool StartSessionBusAndFontsWithRoom() {
  if (!AddressSpaceLeft(DefaultThreadStack() + kFontsMargin)) return false;
  QDBusConnection::sessionBus();
  QFontDatabase::families();
  return true;
}

bool RoomToShowTheWindow() { return AddressSpaceLeft(kShowMargin); }
