// A DICT protocol (RFC 2229) client for dictionaries on a server, named by address:
//
//   dict://HOST[:PORT]/DATABASE     (port 2628 when none is given)
//
// One connection, opened on first use and opened again when the server has closed it;
// every step (connecting, each reply) waits at most the time-out, so a slow or
// missing server costs that long and no more. Blocking: callers that must stay
// responsive run it off their main thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TDictAddress {
  std::string Host;
  int Port = 2628;
  std::string Database;
};

// Parses a dict:// address; false when text is none (a database of "!" or "*" is one).
bool ParseDictAddress(std::string_view text, TDictAddress* address);
// Whether text starts as a dict:// address does (a set names a server by it).
bool IsDictAddress(std::string_view text);

class TDictClient {
 public:
  TDictClient(TDictAddress address, int timeoutMs)
      : Address(std::move(address)), TimeoutMs(timeoutMs) {}
  ~TDictClient();
  TDictClient(const TDictClient&) = delete;
  TDictClient& operator=(const TDictClient&) = delete;

  struct Definition {
    std::string Key;
    std::string Database;
    std::string Description;  // the database's description as the server gives it
    std::string Text;         // lines ending in LF, dot-stuffing undone
  };

  // The keys the strategy finds for word in the database, as the server orders them.
  // False on failure (Error() says why); no match is success with nothing.
  bool Match(std::string_view strategy, std::string_view word, std::vector<std::string>* keys);
  bool Define(std::string_view word, std::vector<Definition>* definitions);
  // The database's description in SHOW DB; empty when the server lists no such one.
  bool Description(std::string* text);
  // SHOW INFO's text for the database.
  bool Info(std::string* text);

  const std::string& Error() const { return Error_; }

  const TDictAddress Address;
  const int TimeoutMs;

 private:
  bool Connect();
  void Disconnect();
  // Sends a command line and reads its status line; false on failure, when the code is
  // none of accepted (a space-separated list of codes).
  bool Command(const std::string& line, int* code, std::string* text);
  bool ReadLine(std::string* line);
  bool ReadText(std::string* text);
  bool Fail(const std::string& why);

  int Fd_ = -1;
  std::string In_;
  std::string Error_;
};

// word quoted for a DICT command.
std::string DictQuote(std::string_view word);
