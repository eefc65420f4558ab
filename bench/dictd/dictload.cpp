// dictload: a load generator for DICT servers. Clients in threads send one command per
// word of a list, either on a new connection per query (connect, command, QUIT, read to
// the end) or on one kept connection each with commands pipelined in batches, and
// report queries per second with the median and 99th percentile latency as one JSON
// line. Bounded by a number of queries and a number of seconds, whichever ends first.
//
// dictload --port P [--host H] --command "DEFINE * %s" --words FILE [--clients N]
//          [--new-connection | --pipeline D] [--queries Q] [--seconds S]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
#include <thread>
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

int connectTo(const Options& o) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(o.port));
  inet_pton(AF_INET, o.host.c_str(), &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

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

struct Result {
  std::vector<double> latencies;  // ms
  long errors = 0;
};

void newConnections(const Options& o, int client, long count, Clock::time_point end, Result* r) {
  char buf[65536];
  for (long q = 0; q < count && Clock::now() < end; ++q) {
    auto t0 = Clock::now();
    int fd = connectTo(o);
    if (fd < 0) {
      ++r->errors;
      continue;
    }
    Replies replies;
    bool ok = sendAll(fd, commandFor(o, size_t(client) * 7919 + size_t(q)) + "QUIT\r\n");
    int done = 0;
    for (ssize_t n; ok && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
      done += replies.feed(buf, size_t(n));
    ::close(fd);
    if (!ok || done < 2 || replies.errors) {
      ++r->errors;
      continue;
    }
    r->latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
}

void keptConnection(const Options& o, int client, long count, Clock::time_point end, Result* r) {
  char buf[65536];
  int fd = connectTo(o);
  if (fd < 0) {
    r->errors += count;
    return;
  }
  Replies replies;
  while (!replies.greeted()) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(fd);
      r->errors += count;
      return;
    }
    replies.feed(buf, size_t(n));
  }
  long sent = 0;
  while (sent < count && Clock::now() < end) {
    long batch = std::min<long>(o.pipeline, count - sent);
    std::string commands;
    for (long i = 0; i < batch; ++i)
      commands += commandFor(o, size_t(client) * 7919 + size_t(sent + i));
    auto t0 = Clock::now();
    if (!sendAll(fd, commands)) break;
    long done = 0;
    while (done < batch) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      int now = replies.feed(buf, size_t(n));
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      for (int k = 0; k < now; ++k) r->latencies.push_back(ms);
      done += now;
    }
    if (done < batch) {
      r->errors += batch - done;
      break;
    }
    sent += batch;
  }
  r->errors += replies.errors;
  sendAll(fd, "QUIT\r\n");
  ::close(fd);
}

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
  std::vector<Result> results(size_t(o.clients));
  std::vector<std::thread> threads;
  auto start = Clock::now();
  auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  long each = (o.queries + o.clients - 1) / o.clients;
  for (int c = 0; c < o.clients; ++c) {
    threads.emplace_back([&, c] {
      if (o.newConnection)
        newConnections(o, c, each, end, &results[size_t(c)]);
      else
        keptConnection(o, c, each, end, &results[size_t(c)]);
    });
  }
  for (auto& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  long errors = 0;
  for (auto& r : results) {
    all.insert(all.end(), r.latencies.begin(), r.latencies.end());
    errors += r.errors;
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))];
  };
  std::printf(
      "{\"queries\": %zu, \"errors\": %ld, \"seconds\": %.3f, \"qps\": %.1f, \"p50_ms\": %.3f, "
      "\"p99_ms\": %.3f}\n",
      all.size(), errors, elapsed, double(all.size()) / elapsed, pct(0.50), pct(0.99));
  return 0;
}
