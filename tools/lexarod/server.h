// lexarod's network side: one thread, one epoll loop over non-blocking sockets.
//
// A plain epoll loop rather than an asynchronous I/O library: every answer is computed
// from mapped index files in microseconds without blocking, so the loop never waits on
// anything but sockets, and one poll set with per-connection buffers is all it needs,
// with no dependency beyond the C library.
//
// Each readable connection has every complete line it sent answered in order
// (pipelining), and the answers go out in one write with TCP_NODELAY. A client that
// does not read its answers stops being read once kOutputHigh bytes wait for it, so it
// costs bounded memory; it is closed when its idle time passes without progress, as is
// any connection without traffic. A line longer than the protocol allows is answered
// with 500 and skipped. Connections beyond the limit get 420 and are closed.
#pragma once

#include <string>

#include "tools/lexarod/session.h"

namespace lexarod {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 2628;
  int maxConnections = 4096;
  int idleSeconds = 600;
  // A listening socket handed over (systemd socket activation), or -1.
  int listenFd = -1;
};

// Listens and serves until a signal ends the process. Returns 2 after a message on
// standard error when it cannot listen. Once listening it prints
// "lexarod: listening on HOST:PORT" on standard output (the port the system chose
// when 0 was asked for).
int serve(const ServerOptions& options, ServerState& state);

}  // namespace lexarod
