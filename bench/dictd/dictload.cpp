// dictload: a load generator for DICT servers. Clients send one command per word of a
// list, either on a new connection per query (connect, command and QUIT, read to the
// end) or on one kept connection each with commands pipelined in batches, and it
// reports queries per second with the median and 99th percentile latency as one JSON
// line. Bounded by a number of queries and a number of seconds, whichever ends first.
// One thread drives every client through epoll, so the generator itself takes little
// of the machine the server runs on.
//
// dictload --port P [--host H] --command "DEFINE * %s" --words FILE [--clients N]
//          [--new-connection | --pipeline D] [--queries Q] [--seconds S]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string command;
  std::vector<std::string> words;
  int clients = 1;
  bool newConnection = false;
  int pipeline = 16;
  long queries = 10000;
  double seconds = 10;
};

// Reads a server's replies and counts the complete ones: a reply ends with a status
// line whose code starts with 2, 4 or 5 (1xx lines announce text that ends in ".").
class Replies {
 public:
  // Feeds bytes; returns how many replies completed.
  int feed(const char* data, size_t n) {
    int done = 0;
    for (size_t i = 0; i < n; ++i) {
      char c = data[i];
      if (c != '\n') {
        if (line_.size() < 8) line_ += c;
        continue;
      }
      if (inText_) {
        if (line_ == ".\r" || line_ == ".") inText_ = false;
      } else if (line_.size() >= 3 && isdigit(line_[0]) && isdigit(line_[1]) && isdigit(line_[2])) {
        if (line_[0] == '1') {
          // 150 and 152 announce more lines; 151 and the SHOW replies text.
          if (line_.compare(0, 3, "150") != 0) inText_ = true;
        } else if (line_.compare(0, 3, "220") == 0 && !greeted_) {
          greeted_ = true;
        } else {
          ++done;
          if (line_[0] == '4' || (line_[0] == '5' && line_.compare(0, 3, "552") != 0)) ++errors;
        }
      }
      line_.clear();
    }
    return done;
  }
  bool greeted() const { return greeted_; }
  int errors = 0;

 private:
  std::string line_;
  bool inText_ = false;
  bool greeted_ = false;
};

bool sendAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += size_t(n);
  }
  return true;
}

std::string commandFor(const Options& o, size_t i) {
  const std::string& w = o.words[i % o.words.size()];
  std::string c = o.command;
  size_t at = c.find("%s");
  if (at != std::string::npos) c.replace(at, 2, w);
  return c + "\r\n";
}

// One client: a connection at a time and the queries in flight on it.
struct Client {
  int fd = -1;
  int index = 0;
  Replies replies;
  bool greeted = false;
  Clock::time_point started;  // of the connection (new) or of the batch (kept)
  long inFlight = 0;
  long next = 0;  // its queries sent so far
  int got = 0;    // replies complete on a new connection
};

class Load {
 public:
  explicit Load(const Options& o) : o_(o) {}

  void run() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    const long each = (o_.queries + o_.clients - 1) / o_.clients;
    end_ = Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o_.seconds));
    clients_.resize(size_t(o_.clients));
    for (int i = 0; i < o_.clients; ++i) {
      clients_[size_t(i)].index = i;
      open(&clients_[size_t(i)]);
    }
    epoll_event events[64];
    while (active_ > 0) {
      int n = epoll_wait(epoll_, events, 64, 100);
      for (int k = 0; k < n; ++k) {
        auto* c = static_cast<Client*>(events[k].data.ptr);
        if (events[k].events & EPOLLOUT) writable(c);
        if (c->fd >= 0 && (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) readable(c, each);
      }
      if (Clock::now() > end_ + std::chrono::seconds(10)) break;  // a server that hangs
    }
    ::close(epoll_);
  }

  std::vector<double> latencies;
  long errors = 0;

 private:
  void open(Client* c) {
    c->fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(o_.port));
    inet_pton(AF_INET, o_.host.c_str(), &a.sin_addr);
    c->started = Clock::now();
    c->replies = Replies();
    c->greeted = false;
    int one = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(c->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0 && errno != EINPROGRESS) {
      ::close(c->fd);
      c->fd = -1;
      ++errors;
      return;
    }
    epoll_event ev{};
    ev.events = EPOLLOUT | EPOLLIN;
    ev.data.ptr = c;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &ev);
    ++active_;
  }

  void finish(Client* c) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, c->fd, nullptr);
    ::close(c->fd);
    c->fd = -1;
    --active_;
  }

  void send(Client* c, const std::string& s) {
    if (!sendAll(c->fd, s)) ++errors;
  }

  void writable(Client* c) {
    // Connected: watch for answers only. A new connection sends its query and QUIT at
    // once; a kept one waits for the banner.
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = c;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, c->fd, &ev);
    if (o_.newConnection) {
      send(c, commandFor(o_, size_t(c->index) * 7919 + size_t(c->next++)) + "QUIT\r\n");
      c->inFlight = 1;
    }
  }

  void batch(Client* c, long each) {
    long count = std::min<long>(o_.pipeline, each - c->next);
    if (count <= 0 || Clock::now() >= end_) {
      sendAll(c->fd, "QUIT\r\n");
      finish(c);
      return;
    }
    std::string commands;
    for (long i = 0; i < count; ++i) {
      commands += commandFor(o_, size_t(c->index) * 7919 + size_t(c->next++));
    }
    c->inFlight = count;
    c->started = Clock::now();
    send(c, commands);
  }

  void readable(Client* c, long each) {
    char buf[65536];
    ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      // The end of a connection: a new-connection query is complete when its reply
      // and QUIT's came.
      bool ok = o_.newConnection && c->inFlight == 1 && c->replies.errors == 0 && c->got >= 2;
      if (ok) {
        latencies.push_back(ms(c->started));
      } else {
        errors += std::max<long>(1, c->inFlight);
      }
      c->got = 0;
      c->inFlight = 0;
      finish(c);
      if (o_.newConnection && c->next < each && Clock::now() < end_) open(c);
      return;
    }
    int complete = c->replies.feed(buf, size_t(n));
    if (o_.newConnection) {
      c->got += complete;
      return;
    }
    if (!c->greeted && c->replies.greeted()) {
      c->greeted = true;
      batch(c, each);
      return;
    }
    if (complete > 0) {
      double t = ms(c->started);
      for (int k = 0; k < complete; ++k) latencies.push_back(t);
      c->inFlight -= complete;
      if (c->inFlight <= 0) {
        errors += c->replies.errors;
        c->replies.errors = 0;
        batch(c, each);
      }
    }
  }

  static double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  }

  const Options& o_;
  int epoll_ = -1;
  int active_ = 0;
  Clock::time_point end_;
  std::vector<Client> clients_;
};

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--host")
      o->host = next();
    else if (a == "--port")
      o->port = std::atoi(next());
    else if (a == "--command")
      o->command = next();
    else if (a == "--clients")
      o->clients = std::max(1, std::atoi(next()));
    else if (a == "--new-connection")
      o->newConnection = true;
    else if (a == "--pipeline")
      o->pipeline = std::max(1, std::atoi(next()));
    else if (a == "--queries")
      o->queries = std::max(1L, std::atol(next()));
    else if (a == "--seconds")
      o->seconds = std::atof(next());
    else if (a == "--words") {
      std::ifstream in(next());
      for (std::string w; std::getline(in, w);) {
        if (!w.empty()) o->words.push_back(w);
      }
    } else {
      std::fprintf(stderr, "dictload: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  if (!o->port || o->command.empty() || o->words.empty()) {
    std::fprintf(stderr, "dictload: --port, --command and --words are needed\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) return 2;
  Load load(o);
  auto start = Clock::now();
  load.run();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double>& all = load.latencies;
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))];
  };
  std::printf(
      "{\"queries\": %zu, \"errors\": %ld, \"seconds\": %.3f, \"qps\": %.1f, \"p50_ms\": %.3f, "
      "\"p99_ms\": %.3f}\n",
      all.size(), load.errors, elapsed, double(all.size()) / elapsed, pct(0.50), pct(0.99));
  return 0;
}
