/*
 * Lifts the process's open-file soft limit as far as the hard limit allows.
 */
#include "platform/limits.h"

#include <sys/resource.h>

#include <climits>

namespace platform {

long raiseOpenFileLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return -1;
  if (r.rlim_cur < r.rlim_max) {
    rlimit raised = r;
    raised.rlim_cur = r.rlim_max;
    // If setrlimit fails, r keeps the old soft limit, and that value is what gets returned.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
  }
  return r.rlim_cur == RLIM_INFINITY ? LONG_MAX : static_cast<long>(r.rlim_cur);
}

}  // namespace platform
