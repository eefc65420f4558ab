/*
 * Wraps POSIX calls for the tests. Library holds one dlopen handle, closed at most once, either by
 * unload or by the destructor. TempDir creates a randomly named folder under the system temporary
 * directory; if it was entered, it restores the previous working directory before removing
 * everything in the folder. readFile and writeFile move whole files as raw bytes. KeyTarget forks
 * xev under an X server and retries xdotool until xev's window has the focus.
 */
#include "testsupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace testsupport {

std::filesystem::path binDir() { return LEXARO_BIN_DIR; }

Library::Library(const std::filesystem::path& path, int flags) {
  handle_ = dlopen(path.c_str(), flags);
  if (!handle_) {
    // dlerror may return null, and the fixed message keeps error() non-empty after a failed load.
    const char* e = dlerror();
    error_ = e ? e : "dlopen failed";
  }
}

Library::~Library() { unload(); }

void* Library::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

// Clearing the handle keeps the destructor from closing it a second time; with nothing loaded, the
// result is 0.
int Library::unload() {
  if (!handle_) return 0;
  int rc = dlclose(handle_);
  handle_ = nullptr;
  return rc;
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so the loop draws a new random
  // name and tries again.
  for (;;) {
    auto candidate = base / ("lexaro-test-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The folder is left before it is removed, because it may still be the current directory.
  if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::enter() {
  // Only the first enter records the old directory, so entering twice still returns to the
  // original.
  if (previous_.empty()) previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

KeyTarget::KeyTarget() {
  if (!std::getenv("DISPLAY")) return;
  pid_ = fork();
  if (pid_ == 0) {
    // In the child, xev's event output goes to /dev/null; exit codes 126 and 127 keep a failed
    // redirect apart from a failed exec.
    if (!freopen("/dev/null", "w", stdout)) _exit(126);
    execlp("xev", "xev", "-name", "lexaro-key-target", static_cast<char*>(nullptr));
    _exit(127);
  }
  // No window manager under Xvfb: the window takes the focus directly. Asked again
  // until it answers: on a loaded machine the server may not take clients yet.
  for (int attempt = 0;; ++attempt) {
    if (std::system("timeout 10 xdotool search --sync --name lexaro-key-target windowfocus "
                    "--sync >/dev/null 2>&1") == 0) {
      break;
    }
    // Attempts 0 to 10 make eleven tries, 200 ms apart; after the last one the test fails, but
    // construction still completes.
    if (attempt == 10) {
      ADD_FAILURE() << "no xev window to take the keys";
      break;
    }
    usleep(200 * 1000);
  }
}

KeyTarget::~KeyTarget() {
  // pid_ <= 0 covers both no $DISPLAY (still -1) and a failed fork, so no kill is sent in either
  // case.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waiting reaps the terminated child so it does not linger as a zombie.
  waitpid(pid_, nullptr, 0);
}

}  // namespace testsupport
