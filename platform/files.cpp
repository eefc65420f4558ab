#include "platform/files.h"

#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {

std::vector<std::string> findFiles(const std::string& pattern) {
  // Names may hold '[' and '\\'; only '*' and '?' are wildcards.
  std::string escaped;
  escaped.reserve(pattern.size());
  for (char c : pattern) {
    if (c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  std::vector<std::string> out;
  glob_t g{};
  if (glob(escaped.c_str(), 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) out.emplace_back(g.gl_pathv[i]);
  }
  globfree(&g);
  std::sort(out.begin(), out.end());
  return out;
}

std::string currentDir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

bool setCurrentDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  return !ec;
}

std::string tempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string uniqueTempFile(const std::string& dir, const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base += '/';
  std::string head = prefix.substr(0, 3);
  // Successive calls start far apart; each call then tries every one of the 65536
  // numbers once, so it fails only when all of them are taken.
  unsigned start =
      (static_cast<unsigned>(getpid()) ^
       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())) +
      counter.fetch_add(1) * 2654435761u;
  for (unsigned attempt = 0; attempt <= 0xFFFFu; ++attempt) {
    unsigned n = (start + attempt) & 0xFFFFu;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n);
    std::string path = base + head + hex + ".tmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace platform
