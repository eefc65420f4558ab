// lexarod run as a process on 127.0.0.1 (a port the system chooses), on dictionaries
// written by the index writer, spoken to over TCP as DICT clients speak to it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client/dictclient.h"
#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

// A started server, ended (by its process id) when the object goes.
class Server {
 public:
  explicit Server(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::string exe = (testsupport::binDir() / "lexarod").string();
      std::vector<std::string> copy = args;
      std::vector<char*> argv{exe.data()};
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(121);
    }
    close(out[1]);
    // "lexarod: listening on 127.0.0.1:PORT", or the end of the pipe when it failed.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    if (line.rfind("lexarod: listening on ", 0) == 0) {
      port_ = std::atoi(line.c_str() + line.rfind(':') + 1);
    }
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  // The process has not ended.
  bool alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// Counts complete replies in what a server sends: a reply ends with a status line of
// class 2, 4 or 5; 1xx lines but 150 announce a text that ends with ".".
class ReplyCounter {
 public:
  int feed(std::string_view data) {
    int done = 0;
    for (char c : data) {
      if (c != '\n') {
        line_ += c;
        continue;
      }
      if (text_) {
        if (line_ == ".\r") text_ = false;
      } else if (line_.size() >= 3 && line_[0] >= '1' && line_[0] <= '5') {
        if (line_[0] == '1') {
          text_ = line_.compare(0, 3, "150") != 0;
        } else {
          ++done;
        }
      }
      line_.clear();
    }
    return done;
  }

 private:
  std::string line_;
  bool text_ = false;
};

class Client {
 public:
  explicit Client(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool send(std::string_view s) {
    while (!s.empty()) {
      ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      s.remove_prefix(size_t(n));
    }
    return true;
  }
  // What arrives until count replies are complete (the banner is one), the connection
  // ends, or nothing comes for the time given.
  std::string replies(int count, int waitMs = 10000) {
    std::string got;
    char buf[65536];
    while (count > 0) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, waitMs) <= 0) break;
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, size_t(n));
      count -= counter_.feed(std::string_view(buf, size_t(n)));
    }
    return got;
  }
  // Everything until the server closes the connection (true), or false after waitMs
  // without any byte.
  bool readsToEnd(int waitMs) {
    char buf[65536];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, waitMs) <= 0) return false;
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return true;
    }
  }
  // What arrives until it holds text, the connection ends or 10 s pass without a byte.
  std::string until(std::string_view text) {
    std::string got;
    char buf[65536];
    while (got.find(text) == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) break;
      ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, size_t(n));
    }
    return got;
  }

 private:
  int fd_ = -1;
  ReplyCounter counter_;
};

std::string crlf(std::string_view lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class Lexarod : public ::testing::Test {
 protected:
  // Keys matched without letter case, as the real dictionaries are.
  const std::vector<std::pair<std::string, std::string>> kFolded = {
      {"OPTIONS.CaseSensitive", "0"}, {"OPTIONS.LanguageFile", "utf8.lang"}};

  void SetUp() override {
    testdicts::Dict first = testdicts::simple("First Dictionary", {"dog", "dom", "door"});
    first.indexes = {"Metadata", "Headwords", "Full text"};
    first.metadata = kFolded;
    first.records.push_back({"dom", "<p>house &amp; <b>home</b></p><p>.dotted line</p>"});
    // An article and the full-text entry of a word in it.
    const std::string home = "home<br>a house to live in";
    first.records.push_back({"home", home});
    first.records.push_back({"house", home, 0, 2});
    first.records.push_back({"new york", "new york<br>a city"});
    testdicts::write(dir / "first.idx", first);
    testdicts::Dict second = testdicts::simple("Second", {"dom", "dot", "cat", "дом", "дым"});
    second.metadata = kFolded;
    testdicts::write(dir / "second.idx", second);
  }
  std::unique_ptr<Server> start(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back((dir / "first.idx").string());
    args.push_back((dir / "second.idx").string());
    auto s = std::make_unique<Server>(args);
    EXPECT_NE(s->port(), 0) << "lexarod did not start";
    return s;
  }

  testsupport::TempDir dir;
};

// The RFC's exchanges, sent in one write on one connection: every reply comes in
// order, each text dot-stuffed and ended by CR LF.
TEST_F(Lexarod, AnswersTheProtocolsCommandsPipelined) {
  struct Case {
    const char* command;
    const char* reply;
  };
  const Case cases[] = {
      {"CLIENT test client", "250 ok\n"},
      {"SHOW DB",
       "110 2 databases present\nfirst \"First Dictionary\"\nsecond \"Second\"\n.\n250 ok\n"},
      {"show databases",
       "110 2 databases present\nfirst \"First Dictionary\"\nsecond \"Second\"\n.\n250 ok\n"},
      {"SHOW STRAT",
       "111 4 strategies present\nexact \"Match headwords exactly\"\nprefix \"Match prefixes\"\n"
       "word \"Match a word of the articles (full-text entries)\"\n"
       "lev \"Match headwords within Levenshtein distance one\"\n.\n250 ok\n"},
      {"DEFINE * dom",
       "150 3 definitions retrieved\n"
       "151 \"dom\" first \"First Dictionary\"\ndom in First Dictionary\n.\n"
       "151 \"dom\" first \"First Dictionary\"\nhouse & home\n..dotted line\n.\n"
       "151 \"dom\" second \"Second\"\ndom in Second\n.\n250 ok\n"},
      {"DEFINE ! dom",
       "150 2 definitions retrieved\n"
       "151 \"dom\" first \"First Dictionary\"\ndom in First Dictionary\n.\n"
       "151 \"dom\" first \"First Dictionary\"\nhouse & home\n..dotted line\n.\n250 ok\n"},
      {"DEFINE ! cat",
       "150 1 definitions retrieved\n151 \"cat\" second \"Second\"\ncat in Second\n.\n250 ok\n"},
      {"define second 'cat'",
       "150 1 definitions retrieved\n151 \"cat\" second \"Second\"\ncat in Second\n.\n250 ok\n"},
      {"DEFINE first \"new york\"",
       "150 1 definitions retrieved\n151 \"new york\" first \"First Dictionary\"\nnew york\na "
       "city\n"
       ".\n250 ok\n"},
      {"DEFINE * unknown", "552 no match\n"},
      {"DEFINE nosuch dom", "550 Invalid database, use \"SHOW DB\" for list\n"},
      {"DEFINE first", "501 Syntax error, illegal parameters\n"},
      {"MATCH * prefix do",
       "152 5 matches found\nfirst \"dog\"\nfirst \"dom\"\nfirst \"door\"\nsecond \"dom\"\n"
       "second \"dot\"\n.\n250 ok\n"},
      {"MATCH ! exact DOT", "152 1 matches found\nsecond \"dot\"\n.\n250 ok\n"},
      {"MATCH first lev dor",
       "152 3 matches found\nfirst \"dog\"\nfirst \"dom\"\nfirst \"door\"\n.\n250 ok\n"},
      {"MATCH second . cot", "152 2 matches found\nsecond \"cat\"\nsecond \"dot\"\n.\n250 ok\n"},
      // Characters of two bytes, found under their lead byte.
      {"MATCH second lev дам", "152 2 matches found\nsecond \"дом\"\nsecond \"дым\"\n.\n250 ok\n"},
      {"MATCH first word house", "152 1 matches found\nfirst \"home\"\n.\n250 ok\n"},
      {"MATCH first exact \"new york\"", "152 1 matches found\nfirst \"new york\"\n.\n250 ok\n"},
      {"MATCH * soundex dog", "551 Invalid strategy, use \"SHOW STRAT\" for a list\n"},
      {"MATCH * prefix zz", "552 no match\n"},
      {"MATCH nosuch prefix a", "550 Invalid database, use \"SHOW DB\" for list\n"},
      {"SHOW INFO nosuch", "550 Invalid database, use \"SHOW DB\" for list\n"},
      {"SHOW", "501 Syntax error, illegal parameters\n"},
      {"AUTH user secret", "502 Command not implemented\n"},
      {"FROBNICATE", "500 Syntax error, command not recognized\n"},
      {"DEFINE first \"open", "500 Syntax error, command not recognized\n"},
      {"", "500 Syntax error, command not recognized\n"},
      {"OPTION MIME", "250 ok - using MIME headers\n"},
      {"DEFINE second cat",
       "150 1 definitions retrieved\n151 \"cat\" second \"Second\"\nContent-Type: text/plain; "
       "charset=utf-8\nContent-Transfer-Encoding: 8bit\n\ncat in Second\n.\n250 ok\n"},
      {"QUIT", "221 bye\n"},
  };
  auto server = start();
  Client c(server->port());
  ASSERT_TRUE(c.connected());
  std::string banner = c.replies(1);
  EXPECT_EQ(banner.rfind("220 ", 0), 0u) << banner;
  EXPECT_NE(banner.find("<mime>"), std::string::npos) << banner;
  std::string commands, expected;
  for (const Case& k : cases) {
    commands += k.command;
    commands += "\r\n";
    expected += crlf(k.reply);
  }
  commands += "STATUS\r\n";  // after QUIT: never answered
  ASSERT_TRUE(c.send(commands));
  std::string got = c.replies(int(std::size(cases)) + 1);
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(c.readsToEnd(5000)) << "the connection stays open after QUIT";

  // The counters and descriptions answer too.
  Client d(server->port());
  d.replies(1);
  d.send("STATUS\r\nSHOW SERVER\r\nSHOW INFO first\r\nHELP\r\n");
  std::string rest = d.replies(4);
  EXPECT_EQ(rest.rfind("210 status [", 0), 0u) << rest;
  EXPECT_NE(rest.find("\r\n114 "), std::string::npos) << rest;
  EXPECT_NE(rest.find("112 database information follows\r\nDatabase first: First Dictionary\r\n"),
            std::string::npos)
      << rest;
  EXPECT_NE(rest.find("113 help text follows\r\n"), std::string::npos) << rest;
}

// Bad input of every kind is answered with an error and the connection goes on; the
// server never ends.
TEST_F(Lexarod, MalformedAndOversizedCommandsAreErrors) {
  auto server = start();
  Client c(server->port());
  c.replies(1);
  struct Case {
    std::string bytes;
    int replies;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {std::string(2000, 'x') + "\r\n", 1, "500 Syntax error, line too long\r\n"},
      // Longer than a read: the error comes once, the rest of the line is skipped.
      {std::string(1 << 20, 'y') + "\r\n", 1, "500 Syntax error, line too long\r\n"},
      {"DEFINE * dom" + std::string(1100, ' ') + "\r\n", 1, "500 Syntax error, line too long\r\n"},
      {std::string("DEFINE * d\0m\r\n", 14), 1, "500 Syntax error, command not recognized\r\n"},
      {"\x01\x02\x7f\r\n", 1, "500 Syntax error, command not recognized\r\n"},
      {"MATCH * prefix \"a\\\r\n", 1, "500 Syntax error, command not recognized\r\n"},
      {"DEFINE a b c d e f\r\n", 1, "501 Syntax error, illegal parameters\r\n"},
      {"OPTION FOO\r\n", 1, "501 Syntax error, illegal parameters\r\n"},
      // A line ended by LF alone is a line.
      {"CLIENT x\n", 1, "250 ok\r\n"},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(c.send(k.bytes));
    EXPECT_EQ(c.replies(k.replies), k.reply) << k.bytes.substr(0, 40);
  }
  // Random bytes, then a command: still answered. (Without 'q', whose line could be a
  // QUIT.)
  std::mt19937 rng(7);
  std::string junk;
  for (int i = 0; i < 200000; ++i) {
    char b = char(rng() % 256);
    junk += b == 'q' || b == 'Q' ? 'x' : b;
  }
  junk += "\r\n";
  c.send(junk);
  c.send("STATUS\r\n");
  std::string after = c.until("210 status");
  EXPECT_NE(after.find("210 status"), std::string::npos)
      << after.size() << " bytes: " << after.substr(after.size() > 300 ? after.size() - 300 : 0);
  EXPECT_TRUE(server->alive());
  Client d(server->port());
  EXPECT_EQ(d.replies(1).rfind("220 ", 0), 0u);
}

// A client that sends a long pipeline while it reads gets every answer, in order, however
// the server's backlog fills and drains between its reads.
TEST_F(Lexarod, LongPipelinesAreAnsweredInFull) {
  auto server = start();
  Client c(server->port());
  ASSERT_EQ(c.replies(1).substr(0, 4), "220 ");
  constexpr int kCommands = 20000;
  std::string commands;
  for (int i = 0; i < kCommands; ++i)
    commands += i % 2 ? "DEFINE * dom\r\n" : "MATCH * prefix d\r\n";
  commands += "QUIT\r\n";
  std::thread sender([&] { c.send(commands); });
  std::string got = c.replies(kCommands + 1, 20000);
  sender.join();
  size_t defines = 0, matches = 0;
  for (size_t at = 0; (at = got.find("\r\n250 ok\r\n", at)) != std::string::npos; ++at) ++defines;
  for (size_t at = 0; (at = got.find("152 5 matches found\r\n", at)) != std::string::npos; ++at) {
    ++matches;
  }
  EXPECT_EQ(matches, size_t(kCommands / 2));
  EXPECT_EQ(defines, size_t(kCommands));  // every reply ends in 250
  EXPECT_TRUE(got.ends_with("\r\n221 bye\r\n"));
}

// A client that sends without reading is held to a bounded backlog and closed when its
// idle time passes, while other clients are answered all along.
TEST_F(Lexarod, ClientThatNeverReadsDoesNotStopOthers) {
  auto server = start({"--idle-timeout", "2"});
  Client greedy(server->port());
  int small = 4096;
  setsockopt(greedy.fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "DEFINE * dom\r\nMATCH * prefix d\r\n";
  // The server stops reading this client, so the send may block: a thread does it.
  std::thread sender([&] { greedy.send(flood); });
  for (int round = 0; round < 3; ++round) {
    Client other(server->port());
    other.replies(1);
    other.send("DEFINE second cat\r\n");
    EXPECT_NE(other.replies(1).find("250 ok"), std::string::npos) << "round " << round;
  }
  // No progress for the idle time: the greedy client is closed (so its sender ends),
  // and the server counts only the client asking.
  std::string status;
  for (int i = 0; i < 100 && status.find("connections 1/") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Client asking(server->port());
    asking.replies(1);
    asking.send("STATUS\r\n");
    status = asking.replies(1);
  }
  EXPECT_NE(status.find("connections 1/"), std::string::npos) << status;
  sender.join();
  EXPECT_TRUE(server->alive());
}

// A thousand connections that say nothing are held, and each still answers; one past the
// limit is refused with 420; an idle one is closed after its time.
TEST_F(Lexarod, ThousandIdleConnectionsLimitsAndIdleTime) {
  rlimit rl{};
  getrlimit(RLIMIT_NOFILE, &rl);
  if (rl.rlim_cur < 2200 && rl.rlim_max >= 2200) {
    rl.rlim_cur = 2200;
    setrlimit(RLIMIT_NOFILE, &rl);
  }
  if (rl.rlim_cur < 2200) GTEST_SKIP() << "too few file descriptors allowed";
  auto server = start({"--max-connections", "1001", "--idle-timeout", "60"});
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<Client>(server->port()));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  for (auto& c : idle) ASSERT_EQ(c->replies(1).substr(0, 4), "220 ");
  Client active(server->port());
  active.replies(1);
  active.send("MATCH * exact dom\r\n");
  EXPECT_NE(active.replies(1).find("152 2 matches found"), std::string::npos);
  // The limit reached: the next is turned away.
  Client refused(server->port());
  EXPECT_EQ(refused.replies(1), "420 Server temporarily unavailable\r\n");
  for (size_t i = 0; i < idle.size(); i += 97) {
    idle[i]->send("STATUS\r\n");
    EXPECT_EQ(idle[i]->replies(1).substr(0, 10), "210 status") << i;
  }
  idle.clear();

  auto quick = start({"--idle-timeout", "1"});
  Client silent(quick->port());
  silent.replies(1);
  EXPECT_TRUE(silent.readsToEnd(10000)) << "an idle connection was kept";
}

// The dict client of Debian's dict package against lexarod.
TEST_F(Lexarod, DictClientConformance) {
  if (system("command -v dict >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dict client";
  auto server = start();
  auto dict = [&](const std::string& args) {
    std::string cmd =
        "dict -h 127.0.0.1 -p " + std::to_string(server->port()) + " " + args + " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = p ? pclose(p) : -1;
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
  };
  struct Case {
    const char* args;
    int status;
    std::vector<const char*> contains;
  };
  const Case cases[] = {
      {"-D", 0, {"first", "First Dictionary", "second"}},
      {"-S", 0, {"exact", "prefix", "word", "lev"}},
      {"dom",
       0,
       {"3 definitions found", "From First Dictionary [first]", "house & home", ".dotted line",
        "From Second [second]"}},
      {"-d second cat", 0, {"1 definition found", "cat in Second"}},
      {"-m -s prefix do", 0, {"first:", "dog", "door", "second:", "dot"}},
      {"dor", 21, {"No definitions found for \"dor\", perhaps you mean:", "door"}},
      {"-i first", 0, {"Database first: First Dictionary"}},
      {"-I", 0, {"lexarod"}},
      {"-d nosuch dom", 39, {"nosuch is not a valid database"}},
      {"-M -d second cat", 0, {"cat in Second"}},
  };
  for (const Case& k : cases) {
    auto [status, out] = dict(k.args);
    EXPECT_EQ(status, k.status) << k.args << "\n" << out;
    for (const char* s : k.contains)
      EXPECT_NE(out.find(s), std::string::npos) << k.args << "\n" << out;
  }
}

// What a server is started on: set files serve their active dictionaries; unusable
// arguments end it at once with a message.
TEST_F(Lexarod, StartsOnSetsAndRefusesBadArguments) {
  fs::create_directories(dir / "set");
  testdicts::write(dir / "set" / "third.idx", testdicts::simple("Third", {"dove"}));
  testsupport::writeFile(dir / "set" / "Dicts.ini",
                         "[DICTIONARY]\r\nDictFile=third.idx\r\nActive=1\r\n\r\n"
                         "[DICTIONARY]\r\nDictFile=" +
                             (dir / "second.idx").string() + "\r\nActive=0\r\n\r\n");
  Server fromSet({"--listen", "127.0.0.1:0", (dir / "set" / "Dicts.ini").string(),
                  (dir / "first.idx").string()});
  ASSERT_NE(fromSet.port(), 0);
  Client c(fromSet.port());
  c.replies(1);
  c.send("SHOW DB\r\n");
  EXPECT_EQ(
      c.replies(1),
      crlf("110 2 databases present\nthird \"Third\"\nfirst \"First Dictionary\"\n.\n250 ok\n"));

  const std::vector<std::vector<std::string>> bad = {
      {"--listen", "127.0.0.1:0", (dir / "missing.idx").string()},
      {"--listen", "127.0.0.1:0", (dir / "missing.ini").string()},
      {"--listen", "nonsense", (dir / "first.idx").string()},
      {"--listen", "127.0.0.1:0", "--max-connections", "0", (dir / "first.idx").string()},
      {"--bogus"},
  };
  for (const auto& args : bad) {
    Server s(args);
    EXPECT_EQ(s.port(), 0) << args.back();
  }
}

// Started by systemd with a socket unit: the listening socket is descriptor 3, named
// by LISTEN_FDS for the process LISTEN_PID.
TEST_F(Lexarod, ServesTheSocketItIsHanded) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  const std::string exe = (testsupport::binDir() / "lexarod").string();
  const std::string dict = (dir / "second.idx").string();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(listener, 3);  // without close-on-exec
    setenv("LISTEN_FDS", "1", 1);
    setenv("LISTEN_PID", std::to_string(getpid()).c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    // A --listen the socket takes the place of.
    execl(exe.c_str(), exe.c_str(), "--listen", "127.0.0.1:1", dict.c_str(), nullptr);
    _exit(121);
  }
  close(listener);
  Client c(ntohs(a.sin_port));
  ASSERT_TRUE(c.connected());
  EXPECT_EQ(c.replies(1).substr(0, 4), "220 ");
  c.send("MATCH * exact cat\r\n");
  EXPECT_EQ(c.replies(1), crlf("152 1 matches found\nsecond \"cat\"\n.\n250 ok\n"));
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// lookup -d dict://...: a server's keys join the local ones, its articles follow them,
// and a server that is not there is named with the cause.
TEST_F(Lexarod, LookupReadsDictionariesOnAServer) {
  auto server = start();
  const std::string at = "dict://127.0.0.1:" + std::to_string(server->port());
  testdicts::write(dir / "local.idx", testdicts::simple("Local", {"dome", "cab"}));
  auto lookup = [&](std::vector<std::string> args) {
    std::string cmd = (testsupport::binDir() / "lookup").string();
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    int status = p ? pclose(p) : -1;
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
  };
  const std::string local = (dir / "local.idx").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-d", local, "-d", at + "/second", "do"}, 0, "dom\ndome\ndot\n"},
      {{"-d", local, "-d", at + "/*", "--by-dictionary", "do"}, 0, "dome\ndog\ndom\ndoor\ndot\n"},
      {{"-d", at + "/second", "--read", "cat"},
       0,
       "== Second\n-- " + at + "/second\n  cat in Second\n"},
      {{"-d", local, "-d", at + "/!", "--read", "dom"},
       0,
       "== First Dictionary\n-- " + at +
           "/first\n  dom in First Dictionary\n  house & home\n"
           "  .dotted line\n"},
      {{"-d", at + "/second", "--read", "nothing"}, 1, ""},
      {{"-d", at + "/nosuch", "do"},
       2,
       "lookup: " + at + "/nosuch: MATCH: 550 Invalid database, use \"SHOW DB\" for list\n"},
      {{"-d", "dict://127.0.0.1/", "do"},
       2,
       "lookup: -d dict://127.0.0.1/: not a dict://HOST[:PORT]/DATABASE address (see lookup "
       "--help)\n"},
  };
  for (const Case& k : cases) {
    auto [status, out] = lookup(k.args);
    EXPECT_EQ(status, k.status) << k.args.back() << "\n" << out;
    EXPECT_EQ(out, k.out) << k.args.back();
  }
  const int port = server->port();
  server.reset();
  auto [status, out] = lookup({"-d", local, "-d", at + "/second", "ca"});
  EXPECT_EQ(status, 2);
  // Standard output is written at the end, after the message on standard error.
  EXPECT_EQ(out, "lookup: dict://127.0.0.1:" + std::to_string(port) +
                     "/second: cannot connect: Connection refused\ncab\n");
}

TEST(DictAddress, Parses) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
    const char* db;
  };
  const Case cases[] = {
      {"dict://localhost/wn", true, "localhost", 2628, "wn"},
      {"DICT://example.org:2629/*", true, "example.org", 2629, "*"},
      {"dict://127.0.0.1:1/!", true, "127.0.0.1", 1, "!"},
      {"dict://[::1]:2700/gcide", true, "::1", 2700, "gcide"},
      {"dict://[::1]/gcide", true, "::1", 2628, "gcide"},
      {"dict://host:0/wn", false, "", 0, ""},
      {"dict://host:65536/wn", false, "", 0, ""},
      {"dict://host:x/wn", false, "", 0, ""},
      {"dict://host/", false, "", 0, ""},
      {"dict://host/a b", false, "", 0, ""},
      {"dict:///wn", false, "", 0, ""},
      {"dict://host", false, "", 0, ""},
      {"http://host/wn", false, "", 0, ""},
      {"wn.idx", false, "", 0, ""},
  };
  for (const Case& k : cases) {
    TDictAddress a;
    ASSERT_EQ(ParseDictAddress(k.text, &a), k.ok) << k.text;
    if (!k.ok) continue;
    EXPECT_EQ(a.Host, k.host) << k.text;
    EXPECT_EQ(a.Port, k.port) << k.text;
    EXPECT_EQ(a.Database, k.db) << k.text;
  }
}

}  // namespace
