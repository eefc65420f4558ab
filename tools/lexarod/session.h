// One DICT connection's conversation, without the socket: command lines in, replies
// appended to a buffer. The server feeds it the lines a client sent, in order, and
// writes what piled up in one go.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lexarod/databases.h"

namespace lexarod {

// What every connection of one server shares: its databases and its counters.
struct ServerState {
  Databases* databases = nullptr;
  std::string host;       // the name in the banner and message ids
  int64_t startedAt = 0;  // seconds since the epoch
  uint64_t connectionsTotal = 0;
  uint64_t connectionsOpen = 0;
  uint64_t commands = 0;
  uint64_t nextMessageId = 0;
};

class Session {
 public:
  explicit Session(ServerState& server) : server_(server) {}

  // The greeting a new connection gets.
  void greet(std::string& out);
  // Answers one command line (without CR LF) into out. False when the connection
  // closes once out is written (QUIT).
  bool command(std::string_view line, std::string& out);

 private:
  void define(const std::vector<std::string>& w, std::string& out);
  void match(const std::vector<std::string>& w, std::string& out);
  void show(const std::vector<std::string>& w, std::string& out);
  void status(std::string& out);
  void help(std::string& out);
  // The databases a name selects ("*": all, "!": all, in order, until one answers);
  // false when the name is no database.
  bool selectDatabases(const std::string& name, std::vector<const Database*>* dbs, bool* first);
  // The text of a reply, after the MIME header when the client asked for one.
  void textBlock(std::string& out, std::string_view text);

  ServerState& server_;
  bool mime_ = false;
  std::vector<std::string> words_;
  std::vector<Definition> definitions_;
  std::vector<std::string> keys_;
  std::string lines_;
};

}  // namespace lexarod
