/*
 * Answers DICT commands for one connection: command splits a line, dispatches on its first word
 * and appends the whole reply to the caller's out string, returning false only after QUIT. greet
 * goes first and bumps the shared message counter. Lookups go through server_.databases, and the
 * counters in server_ are shared by all sessions and read back by STATUS and SHOW SERVER. words_,
 * definitions_, keys_ and lines_ are reused between commands so that steady traffic does not
 * reallocate.
 */
#include "tools/lexarod/session.h"

#include <unistd.h>

#include <ctime>

#include "tools/lexarod/protocol.h"

namespace lexarod {
namespace {

constexpr std::string_view kMimeHeader =
    "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";

struct StrategyName {
  std::string_view name;
  Strategy strategy;
  std::string_view description;
};
// SHOW STRAT lists these in this order; MATCH looks names up here without case.
constexpr StrategyName kStrategies[] = {
    {"exact", Strategy::exact, "Match headwords exactly"},
    {"prefix", Strategy::prefix, "Match prefixes"},
    {"word", Strategy::word, "Match a word of the articles (full-text entries)"},
    {"lev", Strategy::lev, "Match headwords within Levenshtein distance one"},
};
// "." asks for the server's choice: spelling corrections, as clients ask when a word
// has no definition.
constexpr Strategy kDefaultStrategy = Strategy::lev;

constexpr std::string_view kHelp =
    "CLIENT info                  -- identify the client\n"
    "DEFINE database word         -- look a word up\n"
    "MATCH database strategy word -- list matching keys\n"
    "SHOW DB                      -- list the databases\n"
    "SHOW STRAT                   -- list the strategies\n"
    "SHOW INFO database           -- describe a database\n"
    "SHOW SERVER                  -- describe the server\n"
    "OPTION MIME                  -- MIME headers before texts\n"
    "STATUS                       -- the server's counters\n"
    "HELP                         -- this text\n"
    "QUIT                         -- close the connection\n"
    "Databases: a name, '*' for all, '!' for the first that has an answer.\n";

bool is(const std::string& word, std::string_view name) { return equalsNoCase(word, name); }

}  // namespace

void Session::greet(std::string& out) {
  // The message id has the form <pid.n@host>. n comes from the counter shared by all connections,
  // so each banner's id differs within one process.
  std::string text = server_.host + " lexarod <mime> <" + std::to_string(::getpid()) + "." +
                     std::to_string(++server_.nextMessageId) + "@" + server_.host + ">";
  appendStatus(out, status::kBanner, text);
}

void Session::textBlock(std::string& out, std::string_view text) {
  // The headers go inside the text block, ahead of its first line, and end with the blank line
  // that separates them from the text.
  if (mime_) out += kMimeHeader;
  appendTextBlock(out, text);
}

// '*' and '!' both select every database in list order. first is set only for '!', telling the
// caller to stop at the first database that answers. Any other name selects the one database find
// returns, and fails when find returns null.
bool Session::selectDatabases(const std::string& name, std::vector<const Database*>* dbs,
                              bool* first) {
  dbs->clear();
  *first = name == "!";
  if (name == "*" || name == "!") {
    for (const Database& db : server_.databases->list()) dbs->push_back(&db);
    return true;
  }
  const Database* db = server_.databases->find(name);
  if (!db) return false;
  dbs->push_back(db);
  return true;
}

bool Session::command(std::string_view line, std::string& out) {
  // Counted before parsing, so lines answered with a syntax error count too.
  ++server_.commands;
  if (!splitCommand(line, &words_)) {
    appendStatus(out, status::kSyntax, "Syntax error, command not recognized");
    return true;
  }
  const std::vector<std::string>& w = words_;
  if (w.empty()) {
    appendStatus(out, status::kSyntax, "Syntax error, command not recognized");
    return true;
  }
  const std::string& c = w[0];
  // D, M, S, H and Q are accepted as short forms, and every name is compared without case.
  if (is(c, "DEFINE") || is(c, "D")) {
    define(w, out);
  } else if (is(c, "MATCH") || is(c, "M")) {
    match(w, out);
  } else if (is(c, "SHOW")) {
    show(w, out);
  } else if (is(c, "CLIENT")) {
    // The client's identification is accepted and not stored.
    appendStatus(out, status::kOk, "ok");
  } else if (is(c, "STATUS") || is(c, "S")) {
    status(out);
  } else if (is(c, "HELP") || is(c, "H")) {
    help(out);
  } else if (is(c, "OPTION")) {
    if (w.size() == 2 && is(w[1], "MIME")) {
      mime_ = true;
      appendStatus(out, status::kOk, "ok - using MIME headers");
    } else {
      appendStatus(out, status::kIllegalParameters, "Syntax error, illegal parameters");
    }
  } else if (is(c, "QUIT") || is(c, "Q")) {
    appendStatus(out, status::kBye, "bye");
    // false tells the caller that nothing further on this connection is answered.
    return false;
  } else if (is(c, "AUTH") || is(c, "SASLAUTH") || is(c, "SASLRESP")) {
    appendStatus(out, status::kNotImplemented, "Command not implemented");
  } else {
    appendStatus(out, status::kSyntax, "Syntax error, command not recognized");
  }
  return true;
}

void Session::define(const std::vector<std::string>& w, std::string& out) {
  // Exactly DEFINE, database and word; a word holding spaces must be quoted.
  if (w.size() != 3) {
    appendStatus(out, status::kIllegalParameters, "Syntax error, illegal parameters");
    return;
  }
  std::vector<const Database*> dbs;
  bool first = false;
  if (!selectDatabases(w[1], &dbs, &first)) {
    appendStatus(out, status::kInvalidDatabase, "Invalid database, use \"SHOW DB\" for list");
    return;
  }
  // Every definition is gathered first: the count comes before them.
  definitions_.clear();
  // Each entry records where that database's definitions end in definitions_. If A gives 2, B none
  // and C one, spans is (A,2),(B,2),(C,3), and the loop below prints indices 0 and 1 under A,
  // nothing under B and 2 under C.
  std::vector<std::pair<const Database*, size_t>> spans;  // database, definitions up to
  for (const Database* db : dbs) {
    server_.databases->define(*db, w[2], &definitions_);
    spans.emplace_back(db, definitions_.size());
    // With '!' the search stops at the first database that adds any definition, and the rest are
    // not asked.
    if (first && !definitions_.empty()) break;
  }
  if (definitions_.empty()) {
    appendStatus(out, status::kNoMatch, "no match");
    return;
  }
  appendStatus(out, status::kDefinitions,
               std::to_string(definitions_.size()) + " definitions retrieved");
  size_t i = 0;
  for (const auto& [db, upTo] : spans) {
    for (; i < upTo; ++i) {
      // Each definition gets its own 151 line naming the key as found, the database and its quoted
      // description, followed by its text as a block.
      out += "151 ";
      appendQuoted(out, definitions_[i].key);
      out += ' ';
      out += db->name;
      out += ' ';
      appendQuoted(out, db->description);
      out += "\r\n";
      textBlock(out, definitions_[i].text);
    }
  }
  appendStatus(out, status::kOk, "ok");
}

void Session::match(const std::vector<std::string>& w, std::string& out) {
  if (w.size() != 4) {
    appendStatus(out, status::kIllegalParameters, "Syntax error, illegal parameters");
    return;
  }
  std::vector<const Database*> dbs;
  bool first = false;
  if (!selectDatabases(w[1], &dbs, &first)) {
    appendStatus(out, status::kInvalidDatabase, "Invalid database, use \"SHOW DB\" for list");
    return;
  }
  Strategy strategy = kDefaultStrategy;
  // A lone '.' keeps kDefaultStrategy; any other name must be one of kStrategies, compared without
  // case.
  if (w[2] != ".") {
    bool known = false;
    for (const StrategyName& s : kStrategies) {
      if (is(w[2], s.name)) {
        strategy = s.strategy;
        known = true;
      }
    }
    if (!known) {
      appendStatus(out, status::kInvalidStrategy,
                   "Invalid strategy, use \"SHOW STRAT\" for a list");
      return;
    }
  }
  std::string& lines = lines_;
  lines.clear();
  size_t count = 0;
  for (const Database* db : dbs) {
    keys_.clear();
    // keys_ is cleared for each database, while lines collects every database's lines. Each line
    // is name, space and quoted key, ended by LF, and textBlock later turns the LFs into CR LF.
    server_.databases->match(*db, strategy, w[3], &keys_);
    for (const std::string& k : keys_) {
      lines += db->name;
      lines += ' ';
      appendQuoted(lines, k);
      lines += '\n';
    }
    count += keys_.size();
    // For '!', stop after the first database with any match.
    if (first && count) break;
  }
  if (!count) {
    appendStatus(out, status::kNoMatch, "no match");
    return;
  }
  appendStatus(out, status::kMatches, std::to_string(count) + " matches found");
  textBlock(out, lines);
  appendStatus(out, status::kOk, "ok");
  // A large reply's buffer is released after use, so the session does not hold it while idle.
  if (lines.capacity() > 64 * 1024) std::string().swap(lines);
}

void Session::show(const std::vector<std::string>& w, std::string& out) {
  if (w.size() < 2) {
    appendStatus(out, status::kIllegalParameters, "Syntax error, illegal parameters");
    return;
  }
  const std::string& what = w[1];
  if ((is(what, "DB") || is(what, "DATABASES")) && w.size() == 2) {
    const auto& dbs = server_.databases->list();
    if (dbs.empty()) {
      appendStatus(out, status::kNoDatabases, "No databases present");
      return;
    }
    appendStatus(out, status::kDatabases, std::to_string(dbs.size()) + " databases present");
    std::string lines;
    for (const Database& db : dbs) {
      lines += db.name;
      lines += ' ';
      appendQuoted(lines, db.description);
      lines += '\n';
    }
    textBlock(out, lines);
    appendStatus(out, status::kOk, "ok");
  } else if ((is(what, "STRAT") || is(what, "STRATEGIES")) && w.size() == 2) {
    appendStatus(out, status::kStrategies,
                 std::to_string(std::size(kStrategies)) + " strategies present");
    std::string lines;
    for (const StrategyName& s : kStrategies) {
      lines += s.name;
      lines += ' ';
      appendQuoted(lines, s.description);
      lines += '\n';
    }
    textBlock(out, lines);
    appendStatus(out, status::kOk, "ok");
  } else if (is(what, "INFO") && w.size() == 3) {
    // Unlike DEFINE and MATCH, the name goes straight to find, without the '*' and '!' handling of
    // selectDatabases.
    const Database* db = server_.databases->find(w[2]);
    if (!db) {
      appendStatus(out, status::kInvalidDatabase, "Invalid database, use \"SHOW DB\" for list");
      return;
    }
    appendStatus(out, status::kDatabaseInfo, "database information follows");
    textBlock(out, db->info);
    appendStatus(out, status::kOk, "ok");
  } else if (is(what, "SERVER") && w.size() == 2) {
    appendStatus(out, status::kServerInfo, "server information follows");
    std::string text = "lexarod, a DICT server over index files, on " + server_.host + "\n";
    text += "Databases: " + std::to_string(server_.databases->list().size()) + "\n";
    // Uptime is in whole seconds since startedAt.
    text += "Up " + std::to_string(std::time(nullptr) - server_.startedAt) + " s, " +
            std::to_string(server_.connectionsTotal) + " connections, " +
            std::to_string(server_.commands) + " commands\n";
    textBlock(out, text);
    appendStatus(out, status::kOk, "ok");
  } else {
    // Reached for an unknown SHOW topic and for a known topic with the wrong count of words, such
    // as SHOW INFO without a name.
    appendStatus(out, status::kIllegalParameters, "Syntax error, illegal parameters");
  }
}

void Session::status(std::string& out) {
  // Reported as "open/total", for example "connections 3/120".
  appendStatus(out, status::kStatus,
               "status [up " + std::to_string(std::time(nullptr) - server_.startedAt) +
                   " s, connections " + std::to_string(server_.connectionsOpen) + "/" +
                   std::to_string(server_.connectionsTotal) + ", commands " +
                   std::to_string(server_.commands) + "]");
}

void Session::help(std::string& out) {
  appendStatus(out, status::kHelp, "help text follows");
  // kHelp's lines end in LF; textBlock sends them with CR LF and the closing dot.
  textBlock(out, kHelp);
  appendStatus(out, status::kOk, "ok");
}

}  // namespace lexarod
