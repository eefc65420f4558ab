/*
 * Speaks the DICT protocol over one non-blocking TCP socket, and every wait is bounded by poll.
 * Connect resolves the host, tries each address until one connects, and then requires the 220
 * banner. Command writes one line and reads its status line, opening a new connection once when a
 * reused one turns out closed. Match, Define, Description and Info then read text bodies and
 * closing status lines through ReadLine, which keeps received bytes in In_. Every failure goes
 * through Fail, which records the reason and drops the connection, so the next call starts on a
 * fresh one.
 */
#include "client/dictclient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for fd to be ready for events until the time-out; false when it is not.
bool Wait(int fd, short events, int timeoutMs) {
  // An interrupted poll starts again with the whole time-out. Any other poll error counts as not
  // ready, the same as a time-out.
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    return n > 0;
  }
}

// A status line's words: the code and the rest.
int StatusCode(const std::string& line) {
  // Only the first three characters count: "250 ok" gives 2·100 + 5·10 + 0 = 250. A shorter line,
  // or a non-digit among those three, gives 0, which matches none of the codes the callers test
  // for.
  if (line.size() < 3) return 0;
  for (int i = 0; i < 3; ++i) {
    if (line[size_t(i)] < '0' || line[size_t(i)] > '9') return 0;
  }
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// The next word of a reply line: quoted or plain; pos moves past it.
std::string Word(const std::string& line, size_t* pos) {
  // Leading spaces are skipped. A quoted word may use " or ', and a backslash keeps the next
  // character literally. A missing closing quote takes the rest of the line. For example, the line
  // `db "a \"b\" c"` yields db and then a "b" c; at the end of the line the result is empty.
  size_t i = *pos;
  while (i < line.size() && line[i] == ' ') ++i;
  std::string out;
  if (i < line.size() && (line[i] == '"' || line[i] == '\'')) {
    char q = line[i++];
    while (i < line.size() && line[i] != q) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      out += line[i++];
    }
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && line[i] != ' ') out += line[i++];
  }
  *pos = i;
  return out;
}

}  // namespace

bool IsDictAddress(std::string_view text) {
  constexpr std::string_view kScheme = "dict://";
  if (text.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  }
  return true;
}

bool ParseDictAddress(std::string_view text, TDictAddress* address) {
  constexpr std::string_view kScheme = "dict://";
  if (text.size() < kScheme.size()) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
  }
  text.remove_prefix(kScheme.size());
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view hostPort = text.substr(0, slash);
  std::string_view db = text.substr(slash + 1);
  if (hostPort.empty() || db.empty() || db.find_first_of(" /\"'\\") != std::string_view::npos) {
    return false;
  }
  TDictAddress a;
  // A port after the last colon: of a name or IPv4 address, or after "[IPv6]".
  const size_t colon = hostPort.rfind(':');
  const size_t bracket = hostPort.find(']');
  const bool hasPort =
      colon != std::string_view::npos &&
      (bracket == std::string_view::npos ? hostPort.find(':') == colon : colon > bracket);
  if (hasPort) {
    std::string_view port = hostPort.substr(colon + 1);
    // At most five digits keeps p within int before the range test; "0" and "70000" are rejected.
    if (port.empty() || port.size() > 5) return false;
    int p = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      p = p * 10 + (c - '0');
    }
    if (p < 1 || p > 65535) return false;
    a.Port = p;
    hostPort = hostPort.substr(0, colon);
  }
  // Brackets are removed only after the port is split off; "[]" becomes empty and fails just
  // below.
  if (hostPort.size() >= 2 && hostPort.front() == '[' && hostPort.back() == ']') {
    hostPort = hostPort.substr(1, hostPort.size() - 2);
  }
  if (hostPort.empty()) return false;
  a.Host = std::string(hostPort);
  a.Database = std::string(db);
  *address = std::move(a);
  return true;
}

// A quote or backslash gets a backslash in front: a"b becomes "a\"b". Word reverses this on reply
// lines.
std::string DictQuote(std::string_view word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

TDictClient::~TDictClient() { Disconnect(); }

// It always returns false, so callers can write return Fail(...). Disconnect also empties In_, so
// bytes left from a broken reply never reach the next connection.
bool TDictClient::Fail(const std::string& why) {
  Error_ = why;
  Disconnect();
  return false;
}

void TDictClient::Disconnect() {
  if (Fd_ >= 0) close(Fd_);
  Fd_ = -1;
  In_.clear();
}

bool TDictClient::Connect() {
  // An open socket is reused without a check; a server that has since closed it shows up on send
  // or read, which Command handles.
  if (Fd_ >= 0) return true;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  std::string port = std::to_string(Address.Port);
  if (int rc = getaddrinfo(Address.Host.c_str(), port.c_str(), &hints, &res); rc != 0) {
    return Fail(std::string("cannot find the server: ") + gai_strerror(rc));
  }
  std::string why = "cannot connect";
  for (addrinfo* a = res; a && Fd_ < 0; a = a->ai_next) {
    // A non-blocking socket lets the connect be bounded by Wait rather than by the system's own
    // connect time-out.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      if (Wait(fd, POLLOUT, TimeoutMs)) {
        int err = 0;
        socklen_t len = sizeof err;
        // Once the socket is writable, SO_ERROR holds the outcome of the pending connect: 0 means
        // connected.
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        rc = err ? -1 : 0;
        if (err) why = std::string("cannot connect: ") + std::strerror(err);
      } else {
        // why keeps the reason from the last address tried; that reason is the one reported when
        // none connects.
        why = "cannot connect: no answer in " + std::to_string(TimeoutMs) + " ms";
      }
    } else if (rc != 0) {
      why = std::string("cannot connect: ") + std::strerror(errno);
    }
    if (rc == 0) {
      int one = 1;
      // Disables Nagle's algorithm, so each short command line goes out at once instead of waiting
      // to be combined.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Fd_ = fd;
    } else {
      close(fd);
    }
  }
  freeaddrinfo(res);
  if (Fd_ < 0) return Fail(why);
  std::string banner;
  // ReadLine has already called Fail, and with it set the error and closed the socket.
  if (!ReadLine(&banner)) return false;
  if (StatusCode(banner) != 220) return Fail("the server refused: " + banner);
  return true;
}

bool TDictClient::ReadLine(std::string* line) {
  // The deadline covers the whole line across several recv calls, and the time left is computed
  // again before each wait.
  auto deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    size_t lf = In_.find('\n');
    if (lf != std::string::npos) {
      // A line may end in LF or CRLF; the CR is dropped and the LF is consumed from the buffer.
      line->assign(In_, 0, lf);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      In_.erase(0, lf + 1);
      return true;
    }
    int left =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0 || !Wait(Fd_, POLLIN, left)) {
      return Fail("no answer in " + std::to_string(TimeoutMs) + " ms");
    }
    char buf[16384];
    ssize_t n = recv(Fd_, buf, sizeof buf, 0);
    // EAGAIN after a ready poll, or EINTR, loops back, and the same deadline still applies. n == 0
    // below means the server closed its end.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return Fail("the server closed the connection");
    In_.append(buf, size_t(n));
  }
}

// It appends to text rather than replacing it, stops at a line holding a single dot, and turns a
// leading ".." into ".". The caller must still read the status line that follows.
bool TDictClient::ReadText(std::string* text) {
  std::string line;
  for (;;) {
    if (!ReadLine(&line)) return false;
    if (line == ".") return true;
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
    *text += line;
    *text += '\n';
  }
}

bool TDictClient::Command(const std::string& line, int* code, std::string* text) {
  // A kept connection the server has closed since (idle time) is opened again once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Whether the socket existed before Connect decides the retry: a connection opened in this
    // call that fails is not tried again.
    bool reused = Fd_ >= 0;
    if (!Connect()) return false;
    std::string out = line + "\r\n";
    size_t off = 0;
    bool sent = true;
    while (off < out.size()) {
      // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE.
      ssize_t n = send(Fd_, out.data() + off, out.size() - off, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!Wait(Fd_, POLLOUT, TimeoutMs)) return Fail("the server takes no commands");
        continue;
      }
      if (n <= 0) {
        sent = false;
        break;
      }
      off += size_t(n);
    }
    std::string status;
    if (sent && ReadLine(&status)) {
      *code = StatusCode(status);
      *text = status.size() > 4 ? status.substr(4) : std::string();
      return true;
    }
    Disconnect();
    if (!reused) break;
  }
  // A failed send calls no Fail, so this supplies the reason.
  if (Error_.empty()) Error_ = "the server closed the connection";
  return false;
}

bool TDictClient::Match(std::string_view strategy, std::string_view word,
                        std::vector<std::string>* keys) {
  int code = 0;
  std::string text;
  if (!Command("MATCH " + Address.Database + " " + std::string(strategy) + " " + DictQuote(word),
               &code, &text)) {
    return false;
  }
  // 552 means no match: success with keys untouched. 152 is followed by one "database word" line
  // per key and then a status line, which is read and not checked.
  if (code == 552) return true;
  if (code != 152) return Fail("MATCH: " + std::to_string(code) + " " + text);
  std::string lines;
  if (!ReadText(&lines)) return false;
  std::string status;
  if (!ReadLine(&status)) return false;
  size_t pos = 0;
  // ReadText ends every line with LF, so lf is always found inside the loop. A line wn "apple pie"
  // adds the key apple pie.
  while (pos < lines.size()) {
    size_t lf = lines.find('\n', pos);
    std::string line = lines.substr(pos, lf - pos);
    pos = lf + 1;
    size_t at = 0;
    Word(line, &at);  // the database
    keys->push_back(Word(line, &at));
  }
  return true;
}

bool TDictClient::Define(std::string_view word, std::vector<Definition>* definitions) {
  int code = 0;
  std::string text;
  if (!Command("DEFINE " + Address.Database + " " + DictQuote(word), &code, &text)) return false;
  // 552 leaves definitions untouched. After 150, each 151 line carries the key, the database and
  // its description, and the text follows it; 250 ends the list.
  if (code == 552) return true;
  if (code != 150) return Fail("DEFINE: " + std::to_string(code) + " " + text);
  for (;;) {
    std::string line;
    if (!ReadLine(&line)) return false;
    int c = StatusCode(line);
    if (c == 250) return true;
    if (c != 151) return Fail("DEFINE: " + line);
    Definition d;
    // Position 4 skips "151 ": in `151 "cat" wn "WordNet"` the key is cat, the database wn and the
    // description WordNet.
    size_t at = 4;
    d.Key = Word(line, &at);
    d.Database = Word(line, &at);
    d.Description = Word(line, &at);
    if (!ReadText(&d.Text)) return false;
    definitions->push_back(std::move(d));
  }
}

bool TDictClient::Description(std::string* description) {
  int code = 0;
  std::string text;
  if (!Command("SHOW DB", &code, &text)) return false;
  // 554 means the server lists no databases: success with description untouched.
  if (code == 554) return true;
  if (code != 110) return Fail("SHOW DB: " + std::to_string(code) + " " + text);
  std::string lines;
  if (!ReadText(&lines)) return false;
  std::string status;
  if (!ReadLine(&status)) return false;
  size_t pos = 0;
  while (pos < lines.size()) {
    size_t lf = lines.find('\n', pos);
    std::string line = lines.substr(pos, lf - pos);
    pos = lf + 1;
    size_t at = 0;
    // Each line names a database and then its description. The first line whose name matches wins;
    // when none matches, description keeps its old value.
    if (Word(line, &at) == Address.Database) {
      *description = Word(line, &at);
      break;
    }
  }
  return true;
}

bool TDictClient::Info(std::string* info) {
  int code = 0;
  std::string text;
  if (!Command("SHOW INFO " + Address.Database, &code, &text)) return false;
  // Any code other than 112 fails, including one saying the database does not exist. The text is
  // appended to info.
  if (code != 112) return Fail("SHOW INFO: " + std::to_string(code) + " " + text);
  if (!ReadText(info)) return false;
  std::string status;
  return ReadLine(&status);
}
