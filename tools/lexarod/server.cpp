#include "tools/lexarod/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/lexarod/protocol.h"

namespace lexarod {
namespace {

// Answers waiting for a client beyond this stop the reading of its commands.
constexpr size_t kOutputHigh = 256 * 1024;
// Buffers larger than this are given back once empty, so idle connections stay small.
constexpr size_t kKeepCapacity = 16 * 1024;
constexpr size_t kReadChunk = 64 * 1024;

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Connection {
  explicit Connection(ServerState& s) : session(s) {}
  int fd = -1;
  Session session;
  std::string in;   // the start of a line not yet ended
  std::string out;  // answers not yet written, from outPos
  size_t outPos = 0;
  bool skipping = false;                   // in an overlong line, up to its LF
  bool quit = false;                       // QUIT answered: closed once that is written
  bool eof = false;                        // the client sends no more
  bool paused = false;                     // too much output waits: commands wait in `in`
  uint32_t events = EPOLLIN | EPOLLRDHUP;  // what epoll watches for
  bool reading() const { return !quit && !eof && !paused; }
  int64_t lastActive = 0;
  // The idle list: least recently active first.
  Connection* prev = nullptr;
  Connection* next = nullptr;
};

class Loop {
 public:
  Loop(const ServerOptions& o, ServerState& s) : o_(o), state_(s) {}
  ~Loop() {
    while (idleHead_) drop(idleHead_);
    for (Connection* c : dead_) delete c;
    if (listen_ >= 0) ::close(listen_);
    if (epoll_ >= 0) ::close(epoll_);
    if (spare_ >= 0) ::close(spare_);
  }

  int start();
  void run();

 private:
  void accept();
  void onReadable(Connection* c);
  void onWritable(Connection* c);
  // Answers the complete lines of data; keeps the rest.
  void consume(Connection* c, std::string_view data);
  bool flush(Connection* c);
  // Writes what waits, answers the commands held back while there is room, and sets
  // the events to wait for.
  void pump(Connection* c);
  void updateEvents(Connection* c);
  void touch(Connection* c);
  void unlink(Connection* c);
  void drop(Connection* c);
  void expire();

  const ServerOptions& o_;
  ServerState& state_;
  int listen_ = -1;
  int epoll_ = -1;
  // A descriptor kept in reserve: when the process runs out, it is freed to accept
  // and close the connection waiting, which would otherwise wake the loop forever.
  int spare_ = -1;
  Connection* idleHead_ = nullptr;
  Connection* idleTail_ = nullptr;
  size_t count_ = 0;
  std::vector<Connection*> dead_;
  char buf_[kReadChunk];
};

int listenSocket(const ServerOptions& o) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  std::string port = std::to_string(o.port);
  int rc = getaddrinfo(o.host.empty() ? nullptr : o.host.c_str(), port.c_str(), &hints, &res);
  if (rc != 0) {
    std::fprintf(stderr, "lexarod: %s: %s\n", o.host.c_str(), gai_strerror(rc));
    return -1;
  }
  int fd = -1;
  int err = 0;
  for (addrinfo* a = res; a; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Several servers may listen on one port; the system shares the connections out.
    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) break;
    err = errno;
    ::close(fd);
    fd = -1;
  }
  freeaddrinfo(res);
  if (fd < 0) {
    std::fprintf(stderr, "lexarod: cannot listen on %s:%d: %s\n", o.host.c_str(), o.port,
                 std::strerror(err));
  }
  return fd;
}

void printAddress(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return;
  char host[NI_MAXHOST], serv[NI_MAXSERV];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&ss), len, host, sizeof host, serv, sizeof serv,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  bool v6 = ss.ss_family == AF_INET6;
  std::printf("lexarod: listening on %s%s%s:%s\n", v6 ? "[" : "", host, v6 ? "]" : "", serv);
  std::fflush(stdout);
}

int Loop::start() {
  // Room for the connection limit and the loop's own descriptors.
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
    rlim_t want = static_cast<rlim_t>(o_.maxConnections) + 64;
    rl.rlim_cur = want < rl.rlim_max ? want : rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  if (o_.listenFd >= 0) {
    listen_ = o_.listenFd;
    fcntl(listen_, F_SETFL, fcntl(listen_, F_GETFL) | O_NONBLOCK);
  } else {
    listen_ = listenSocket(o_);
    if (listen_ < 0) return 2;
  }
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.ptr = nullptr;
  if (epoll_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &ev) != 0) {
    std::fprintf(stderr, "lexarod: epoll: %s\n", std::strerror(errno));
    return 2;
  }
  printAddress(listen_);
  return 0;
}

void Loop::run() {
  constexpr int kEvents = 256;
  epoll_event events[kEvents];
  for (;;) {
    int timeout = 1000;
    if (idleHead_) {
      int64_t due = idleHead_->lastActive + int64_t(o_.idleSeconds) * 1000 - nowMs();
      timeout = due <= 0 ? 0 : (due < 1000 ? int(due) + 1 : 1000);
    }
    int n = epoll_wait(epoll_, events, kEvents, timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "lexarod: epoll_wait: %s\n", std::strerror(errno));
      return;
    }
    // Connections closed during this round are freed at its end, since a later event
    // of the same round may still point at them.
    for (int i = 0; i < n; ++i) {
      auto* c = static_cast<Connection*>(events[i].data.ptr);
      if (!c) {
        accept();
        continue;
      }
      if (c->fd < 0) continue;
      const uint32_t e = events[i].events;
      if ((e & EPOLLERR) || ((e & EPOLLHUP) && !(e & EPOLLIN))) {
        drop(c);
        continue;
      }
      if (e & EPOLLOUT) onWritable(c);
      if (c->fd >= 0 && (e & (EPOLLIN | EPOLLRDHUP))) onReadable(c);
    }
    for (Connection* c : dead_) delete c;
    dead_.clear();
    expire();
  }
}

void Loop::accept() {
  for (;;) {
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && spare_ >= 0) {
        ::close(spare_);
        int extra = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (extra >= 0) {
          static constexpr char kBusy[] = "420 Server temporarily unavailable\r\n";
          (void)!::send(extra, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          ::close(extra);
        }
        spare_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        continue;
      }
      return;  // EAGAIN, or nothing more to do this round
    }
    if (count_ >= size_t(o_.maxConnections)) {
      std::string busy;
      appendStatus(busy, status::kUnavailable, "Server temporarily unavailable");
      (void)!::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(fd);
      continue;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto* c = new Connection(state_);
    c->fd = fd;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.ptr = c;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
      ::close(fd);
      delete c;
      continue;
    }
    ++count_;
    ++state_.connectionsTotal;
    state_.connectionsOpen = count_;
    touch(c);
    c->session.greet(c->out);
    pump(c);
  }
}

void Loop::onReadable(Connection* c) {
  if (!c->reading()) return;
  ssize_t n = ::recv(c->fd, buf_, sizeof buf_, 0);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
    drop(c);
    return;
  }
  if (n == 0) {
    // The client has said all it will; what it asked for still goes out, a last line
    // without its line end included.
    c->eof = true;
    if (c->skipping) c->in.clear();
    if (!c->in.empty() && c->in.back() != '\n') c->in += '\n';
    if (!c->paused && !c->in.empty()) {
      std::string held = std::move(c->in);
      c->in.clear();
      consume(c, held);
    }
  } else {
    touch(c);
    consume(c, std::string_view(buf_, size_t(n)));
  }
  pump(c);
}

void Loop::consume(Connection* c, std::string_view data) {
  // A line begun in an earlier read is completed in c->in first.
  std::string joined;
  if (!c->in.empty()) {
    joined = std::move(c->in);
    c->in.clear();
    joined.append(data);
    data = joined;
  }
  size_t pos = 0;
  while (pos < data.size() && !c->quit) {
    if (c->out.size() - c->outPos >= kOutputHigh) {
      // Wait for the client to read what it has been sent; the rest stays here.
      c->in.assign(data.substr(pos));
      c->paused = true;
      return;
    }
    size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) {
      std::string_view rest = data.substr(pos);
      if (c->skipping) return;
      if (rest.size() >= kMaxLine) {
        appendStatus(c->out, status::kSyntax, "Syntax error, line too long");
        c->skipping = true;
        return;
      }
      c->in.assign(rest);
      return;
    }
    std::string_view line = data.substr(pos, lf - pos);
    pos = lf + 1;
    if (c->skipping) {
      c->skipping = false;
      continue;
    }
    if (line.size() + 1 > kMaxLine) {
      appendStatus(c->out, status::kSyntax, "Syntax error, line too long");
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // QUIT: nothing after it is answered.
    if (!c->session.command(line, c->out)) c->quit = true;
  }
}

// Writes what is waiting; false when c was closed.
bool Loop::flush(Connection* c) {
  while (c->outPos < c->out.size()) {
    ssize_t n = ::send(c->fd, c->out.data() + c->outPos, c->out.size() - c->outPos, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      drop(c);
      return false;
    }
    c->outPos += size_t(n);
  }
  if (c->outPos == c->out.size()) {
    c->out.clear();
    c->outPos = 0;
    if (c->out.capacity() > kKeepCapacity) std::string().swap(c->out);
    if (c->quit || (c->eof && c->in.empty())) {
      drop(c);
      return false;
    }
  } else if (c->outPos >= kOutputHigh) {
    c->out.erase(0, c->outPos);
    c->outPos = 0;
  }
  return true;
}

void Loop::onWritable(Connection* c) {
  size_t pending = c->out.size() - c->outPos;
  if (!flush(c)) return;
  if (c->out.size() - c->outPos != pending) touch(c);
  pump(c);
  if (c->fd >= 0 && c->in.capacity() > kKeepCapacity && c->in.size() < kKeepCapacity) {
    c->in.shrink_to_fit();
  }
}

void Loop::pump(Connection* c) {
  for (;;) {
    if (!flush(c)) return;
    // Room again (or at once, when the client took everything): the commands that
    // waited are answered now. Each round answers at least one, so this ends.
    if (!c->paused || c->out.size() - c->outPos >= kOutputHigh) break;
    c->paused = false;
    if (c->in.empty()) break;
    std::string held = std::move(c->in);
    c->in.clear();
    consume(c, held);
  }
  updateEvents(c);
}

void Loop::updateEvents(Connection* c) {
  const uint32_t events = (c->reading() ? uint32_t(EPOLLIN | EPOLLRDHUP) : 0u) |
                          (c->outPos < c->out.size() ? uint32_t(EPOLLOUT) : 0u);
  if (events == c->events) return;
  epoll_event ev{};
  ev.events = events;
  ev.data.ptr = c;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c->fd, &ev);
  c->events = events;
}

void Loop::unlink(Connection* c) {
  if (c->prev)
    c->prev->next = c->next;
  else if (idleHead_ == c)
    idleHead_ = c->next;
  if (c->next)
    c->next->prev = c->prev;
  else if (idleTail_ == c)
    idleTail_ = c->prev;
  c->prev = c->next = nullptr;
}

void Loop::touch(Connection* c) {
  c->lastActive = nowMs();
  if (idleTail_ == c) return;
  unlink(c);
  c->prev = idleTail_;
  if (idleTail_) idleTail_->next = c;
  idleTail_ = c;
  if (!idleHead_) idleHead_ = c;
}

void Loop::drop(Connection* c) {
  if (c->fd < 0) return;
  // Closing the only descriptor of the socket takes it out of the epoll set too.
  ::close(c->fd);
  c->fd = -1;
  unlink(c);
  --count_;
  state_.connectionsOpen = count_;
  dead_.push_back(c);
}

void Loop::expire() {
  const int64_t limit = nowMs() - int64_t(o_.idleSeconds) * 1000;
  while (idleHead_ && idleHead_->lastActive <= limit) drop(idleHead_);
}

}  // namespace

int serve(const ServerOptions& options, ServerState& state) {
  signal(SIGPIPE, SIG_IGN);
  auto loop = std::make_unique<Loop>(options, state);
  if (int rc = loop->start()) return rc;
  loop->run();
  return 2;
}

}  // namespace lexarod
