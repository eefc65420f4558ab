// The dictionaries of a set that live on DICT servers (dict://HOST:PORT/DB entries),
// asked together: the keys of a prefix from every one, merged, and the articles of a
// key. One connection a dictionary, kept between questions. Blocking, and not for two
// threads at once: the window asks from a thread of its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/dictclient.h"

// A server's dictionary as the set names it.
struct TRemoteDict {
  int Id = 0;           // the opened dictionaries' id
  std::string Address;  // dict://HOST[:PORT]/DB, as written in the set
};

struct TRemoteArticle {
  int Id = 0;
  std::string Name;  // the server's description of the database, else its address
  std::string Text;  // plain text, lines ending in LF
};

struct TRemoteAnswer {
  std::vector<std::string> Keys;            // a MATCH: every dictionary's keys in its order
  std::vector<TRemoteArticle> Articles;     // a DEFINE: in the dictionaries' order
  std::vector<std::string> Failures;        // "ADDRESS: why" for each that did not answer
  std::map<int, std::string> Descriptions;  // what the servers call their databases
};

class TRemoteDicts {
 public:
  explicit TRemoteDicts(int timeoutMs) : timeoutMs_(timeoutMs) {}

  // The dictionaries to ask, in order; connections to those no longer named are closed.
  void SetDicts(const std::vector<TRemoteDict>& dicts);
  const std::vector<TRemoteDict>& Dicts() const { return dicts_; }

  // MATCH prefix: the keys starting with prefix, at most limit from each dictionary.
  TRemoteAnswer Keys(const std::string& prefix, int limit);
  // DEFINE key in every dictionary.
  TRemoteAnswer Articles(const std::string& key);

 private:
  TDictClient* client(const TRemoteDict& d, std::string* why);
  // The database's description, asked once a connection (SHOW DB).
  void describe(const TRemoteDict& d, TDictClient& c, TRemoteAnswer& answer);

  int timeoutMs_;
  std::vector<TRemoteDict> dicts_;
  std::map<std::string, std::unique_ptr<TDictClient>> clients_;
  std::map<std::string, std::string> descriptions_;
};
