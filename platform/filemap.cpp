#include "platform/filemap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// One guarded mapping. The signal handler reads the table without locks: a slot is
// claimed with its flag, then filled; emptied, then released.
struct Guard {
  std::atomic<bool> used{false};
  std::atomic<uintptr_t> begin{0};
  std::atomic<size_t> size{0};
  std::atomic<bool> damaged{false};
};

Guard g_guards[FileMapping::kGuardedMappings];
struct sigaction g_previous;
std::atomic<bool> g_installed{false};
uintptr_t g_pageSize = 4096;

// Zero pages over the rest of the guarded mapping that holds addr; false when addr lies
// in none.
bool absorb(uintptr_t addr) {
  for (Guard& g : g_guards) {
    const uintptr_t begin = g.begin.load(std::memory_order_acquire);
    const size_t size = g.size.load(std::memory_order_acquire);
    if (begin == 0 || addr < begin || addr - begin >= size) continue;
    const uintptr_t from = addr & ~(g_pageSize - 1);
    const uintptr_t to = (begin + size + g_pageSize - 1) & ~(g_pageSize - 1);
    void* p = mmap(reinterpret_cast<void*>(from), to - from, PROT_READ,
                   MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    g.damaged.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

void onBusError(int sig, siginfo_t* info, void* context) {
  if (info != nullptr && info->si_code > 0 && absorb(reinterpret_cast<uintptr_t>(info->si_addr))) {
    return;  // the faulting read is made again and finds zeros
  }
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction != nullptr) g_previous.sa_sigaction(sig, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
    return;
  }
  // The default action: a fault repeats when the handler returns and then ends the
  // process; a signal that was sent is sent again.
  sigaction(SIGBUS, &g_previous, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void installHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) g_pageSize = static_cast<uintptr_t>(page);
    struct sigaction sa = {};
    sa.sa_sigaction = onBusError;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGBUS, &sa, &g_previous) == 0) g_installed.store(true);
  });
}

// Puts the previous handler back when this code is unloaded (the engine libraries are
// loaded and unloaded at run time), unless another has replaced ours since.
struct Uninstaller {
  ~Uninstaller() {
    if (!g_installed.load()) return;
    struct sigaction now;
    if (sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) &&
        now.sa_sigaction == onBusError) {
      sigaction(SIGBUS, &g_previous, nullptr);
    }
  }
} g_uninstaller;

int claimGuard(const uint8_t* data, size_t size) {
  installHandler();
  if (!g_installed.load()) return -1;
  for (int i = 0; i < FileMapping::kGuardedMappings; ++i) {
    Guard& g = g_guards[i];
    bool expected = false;
    if (!g.used.compare_exchange_strong(expected, true)) continue;
    g.damaged.store(false);
    g.size.store(size, std::memory_order_release);
    g.begin.store(reinterpret_cast<uintptr_t>(data), std::memory_order_release);
    return i;
  }
  return -1;
}

void releaseGuard(int i) {
  if (i < 0) return;
  Guard& g = g_guards[i];
  g.begin.store(0, std::memory_order_release);
  g.size.store(0, std::memory_order_release);
  g.used.store(false, std::memory_order_release);
}

}  // namespace

FileMapping::~FileMapping() { close(); }

FileMapping::FileMapping(FileMapping&& other) noexcept
    : guard_(std::exchange(other.guard_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
  if (this != &other) {
    close();
    guard_ = std::exchange(other.guard_, -1);
    fd_ = std::exchange(other.fd_, -1);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MapError FileMapping::open(const char* path) {
  close();
  if (!path) return MapError::open;
  // Non-blocking: opening a FIFO would otherwise wait for a writer that never comes.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return MapError::open;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > INT32_MAX) {
    ::close(fd);
    return MapError::mapping;
  }
  void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    ::close(fd);
    return MapError::view;
  }
  fd_ = fd;
  data_ = static_cast<const uint8_t*>(p);
  size_ = static_cast<size_t>(st.st_size);
  guard_ = claimGuard(data_, size_);
  return MapError::none;
}

bool FileMapping::damaged() const {
  return guard_ >= 0 && g_guards[guard_].damaged.load(std::memory_order_acquire);
}

void FileMapping::close() {
  // Unguarded before unmapping: the handler must never take foreign pages for ours.
  releaseGuard(std::exchange(guard_, -1));
  if (data_) munmap(const_cast<uint8_t*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
