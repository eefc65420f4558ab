#include "platform/userfolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
    return pw->pw_dir;
  }
  return {};
}

// $variable when it holds an absolute path (the base directory rules ignore a relative
// one), else fallback under the home folder; empty when there is no home either.
fs::path baseFolder(const char* variable, const char* fallback) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  const std::string home = homeFolder();
  if (home.empty()) return {};
  return fs::path(home) / fallback;
}

// folder made with its parents (the ones made here 0700); its folderPath, or empty.
std::string madeFolder(const fs::path& folder) {
  if (folder.empty()) return {};
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::path partial;
    for (const fs::path& part : folder) {
      partial /= part;
      if (fs::is_directory(partial, ec)) continue;
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return {};
    }
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return {};
  return folderPath(folder.string());
}

}  // namespace

bool isPortable(const std::string& programDir) {
  return ::access(programDir.c_str(), W_OK | X_OK) == 0;
}

std::string settingsFolder(const std::string& programDir) {
  if (isPortable(programDir)) return folderPath(programDir);
  const fs::path base = baseFolder("XDG_CONFIG_HOME", ".config");
  std::string folder = base.empty() ? std::string() : madeFolder(base / "lexaro");
  return folder.empty() ? folderPath(programDir) : folder;
}

std::string dictionaryFolder(const std::string& programDir) {
  if (isPortable(programDir)) return madeFolder(fs::path(programDir) / "dicts");
  const fs::path base = baseFolder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? std::string() : madeFolder(base / "lexaro" / "dicts");
}

}  // namespace platform
