/*
 * Parses the command line into server options, a match limit and a list of dictionary files, then
 * opens the databases, fills the shared server state and hands both to lexarod::serve. Options are
 * read left to right, so a repeated option keeps its last value. Any argument not starting with
 * '-', or a lone '-', is taken as a file. Help exits with 0; a bad option or value, or a failure
 * to open the databases, exits with 2 after a message on standard error.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lexarod/databases.h"
#include "tools/lexarod/server.h"
#include "tools/lexarod/session.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: lexarod [OPTIONS] [SET-FILE | FILE.idx ...]\n"
    "\n"
    "A DICT (RFC 2229) server over index dictionaries: the active dictionaries of each\n"
    "set file and every .idx file given, in that order; without any, those of\n"
    "LexaroDicts.ini in the program's directory (for an installed program, in\n"
    "$XDG_CONFIG_HOME/lexaro). Each database is named after its file.\n"
    "\n"
    "  --listen HOST:PORT     where to listen (default 127.0.0.1:2628; port 0: any free\n"
    "                         port, printed at start). Several servers may listen on one\n"
    "                         port; the system shares the connections among them.\n"
    "  --max-connections N    connections at once (default 4096); more get 420\n"
    "  --idle-timeout S       seconds without traffic before a connection is closed\n"
    "                         (default 600)\n"
    "  --match-limit N        keys a MATCH gives from one database at most (default\n"
    "                         10000)\n"
    "  --help                 this text\n"
    "\n"
    "Started by systemd with a socket unit (LISTEN_FDS), it serves that socket.\n";

// Accepts only a whole base-10 number in [lo, hi]. An empty string or trailing bytes fail, and so
// does an overflow, since strtol then returns LONG_MAX or LONG_MIN, outside every range used here.
// out is left untouched on failure.
bool number(const char* s, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  if (!*s || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Splits at the last colon so an IPv6 address keeps its own colons: "[::1]:2628" gives port 2628
// and, once the brackets are stripped, host "::1". ":2628" leaves the host empty. The options
// change only when both parts are valid.
bool parseListen(std::string_view a, lexarod::ServerOptions* o) {
  size_t colon = a.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string host(a.substr(0, colon));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  long port = 0;
  if (!number(std::string(a.substr(colon + 1)).c_str(), 0, 65535, &port)) return false;
  o->host = host;
  o->port = int(port);
  return true;
}

int usage(const std::string& why) {
  std::fprintf(stderr, "lexarod: %s (see lexarod --help)\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  lexarod::ServerOptions o;
  std::vector<std::string> files;
  long matchLimit = 10000;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the argument after an option as its value and moves i past it; false when the option
    // is the last argument.
    auto value = [&](const char** v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long n = 0;
    if (a == "--help" || a == "-h") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
      return 0;
    } else if (a == "--listen") {
      if (!value(&v) || !parseListen(v, &o)) return usage("--listen wants HOST:PORT");
    } else if (a == "--max-connections") {
      if (!value(&v) || !number(v, 1, 1000000, &n))
        return usage("--max-connections wants a number");
      o.maxConnections = int(n);
    } else if (a == "--idle-timeout") {
      if (!value(&v) || !number(v, 1, 86400 * 365, &n)) {
        return usage("--idle-timeout wants seconds");
      }
      o.idleSeconds = int(n);
    } else if (a == "--match-limit") {
      if (!value(&v) || !number(v, 1, 100000000, &matchLimit)) {
        return usage("--match-limit wants a number");
      }
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + std::string(a));
    } else {
      files.emplace_back(a);
    }
  }
  // systemd's socket activation: the listening socket is descriptor 3.
  if (const char* fds = std::getenv("LISTEN_FDS")) {
    const char* pid = std::getenv("LISTEN_PID");
    // LISTEN_PID must name this very process, so variables inherited from an activated parent do
    // not make a child claim descriptor 3.
    if (pid && std::atol(pid) == long(getpid()) && std::atoi(fds) >= 1) o.listenFd = 3;
  }

  lexarod::Databases databases;
  databases.matchLimit = size_t(matchLimit);
  std::string error;
  if (!databases.open(files, &error)) {
    std::fprintf(stderr, "lexarod: %s\n", error.c_str());
    return 2;
  }
  lexarod::ServerState state;
  state.databases = &databases;
  char host[256] = "localhost";
  // The array is zero-filled past "localhost" and gethostname may write at most 255 bytes here, so
  // byte 255 stays zero and even a truncated name is terminated.
  if (gethostname(host, sizeof host - 1) != 0) std::snprintf(host, sizeof host, "localhost");
  state.host = host;
  state.startedAt = std::time(nullptr);
  return lexarod::serve(o, state);
}
