// idxc: compiles dictionaries into an index file. See cli.cpp for the options.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/idxc/cli.h"
#include "tools/idxc/compiler.h"

namespace {

// Flushes standard output; false (with a message) when what was printed did not all
// get there, for instance to a full disk.
bool outputWritten() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  std::fprintf(stderr, "idxc: standard output: %s\n", std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace idxc;
  CommandLine cl;
  try {
    cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idxc: %s\n%s", e.what(), kUsage);
    return 2;
  }
  if (cl.help) {
    std::fputs(kUsage, stdout);
    return outputWritten() ? 0 : 2;
  }

  const bool tty = !cl.quiet && isatty(STDERR_FILENO);
  bool lineOpen = false;
  int lastPercent = -1;
  std::string lastStage;
  Reporter rep;
  rep.warning = [&](const std::string& s) {
    if (lineOpen) std::fputs("\r\033[K", stderr);
    lineOpen = false;
    std::fprintf(stderr, "idxc: warning: %s\n", s.c_str());
  };
  if (tty) {
    rep.progress = [&](const std::string& stage, uint64_t done, uint64_t total) {
      const int percent = total ? static_cast<int>(done * 100 / total) : 100;
      if (percent == lastPercent && stage == lastStage) return;
      lastPercent = percent;
      lastStage = stage;
      std::fprintf(stderr, "\r\033[Kidxc: %s %3d%%", stage.c_str(), percent);
      std::fflush(stderr);
      lineOpen = true;
    };
  }
  try {
    const Summary s = compile(cl.options, rep);
    if (lineOpen) std::fputs("\r\033[K", stderr);
    if (!s.written) return 1;
    if (!cl.quiet) {
      std::printf("%s: %zu keys, %zu articles, %zu full-text words, %llu bytes, %.2f s",
                  cl.options.output.c_str(), s.keys, s.articles, s.fulltextWords,
                  static_cast<unsigned long long>(s.bytes), s.seconds);
      if (s.skippedKeys) std::printf(" (%zu headwords left out)", s.skippedKeys);
      if (s.resources) {
        std::printf("; %zu resources, %llu bytes", s.resources,
                    static_cast<unsigned long long>(s.resourceBytes));
      }
      std::printf("\n");
    }
    // The index is written; a summary that could not be is still a failure to report.
    return outputWritten() ? 0 : 1;
  } catch (const std::exception& e) {
    if (lineOpen) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "idxc: %s\n", e.what());
    return 1;
  }
}
