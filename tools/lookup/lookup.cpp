#include "tools/lookup/lookup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/mcrdll.h"
#include "client/dictclient.h"
#include "client/keyorder.h"
#include "client/openeddicts.h"
#include "platform/dynlib.h"
#include "tools/lookup/cli.h"
#include "tools/lookup/engine.h"
#include "tools/lookup/output.h"
#include "tools/lookup/report.h"

namespace lookup {
namespace {

class Lookup {
 public:
  // report_ takes references to dicts_ and out_; the members are declared in the order o_, out_,
  // dicts_, report_, so both exist before report_ is built.
  explicit Lookup(const Options& o) : o_(o), out_(1), report_(dicts_, out_, o.html) {}
  ~Lookup() {
    // The morphology handle exists only when dictionaryForm managed to open it.
    if (morphology_) mcr_.mcr_close(morphology_);
  }
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  int run() {
    // The engine has to be open before any dictionary can be opened.
    if (int rc = openEngine(dicts_)) return rc;
    if (int rc = openDictionaries(dicts_, o_)) return rc;
    // remotes_ and remoteNames_ are filled together in -d order, so index i names the same server
    // in both.
    for (const std::string& d : o_.dicts) {
      TDictAddress address;
      if (ParseDictAddress(d, &address)) {
        remotes_.push_back(std::make_unique<TDictClient>(address, kRemoteTimeoutMs));
        remoteNames_.push_back(d);
      }
    }
    // --fulltext changes every dictionary's search index from 1 to 2.
    if (o_.fulltext) {
      dicts_.AddSearchIndexAll(2);
      dicts_.RemoveSearchIndexAll(1);
    }
    int rc;
    if (o_.info) {
      rc = report_.info();
      // Any server answering INFO makes the status 0, even when no local dictionary was described.
      if (remoteInfo()) rc = 0;
    } else if (o_.stdinMode) {
      rc = answerStdin();
    } else {
      rc = answer(o_.query) ? 0 : 1;
    }
    // A failed final write makes the status 2, whatever was found.
    if (!out_.flush()) {
      message(std::string("standard output: ") + std::strerror(errno));
      return 2;
    }
    // A remote failure has already printed its message; it turns the status into 2 even when keys
    // were found.
    return remoteFailed_ ? 2 : rc;
  }

 private:
  // Each remote step waits this long at most.
  static constexpr int kRemoteTimeoutMs = 5000;

  // Marks the run as failed but lets the caller go on with the other servers.
  void remoteFailure(size_t i) {
    message(remoteNames_[i] + ": " + remotes_[i]->Error());
    remoteFailed_ = true;
  }

  // Returns one key list per server, in server order. A server that fails contributes an empty
  // list, so the positions still line up with remotes_.
  std::vector<std::vector<std::string>> remoteKeys(const std::string& prefix) {
    std::vector<std::vector<std::string>> all;
    for (size_t i = 0; i < remotes_.size(); ++i) {
      std::vector<std::string> keys;
      if (!remotes_[i]->Match("prefix", prefix, &keys)) remoteFailure(i);
      all.push_back(std::move(keys));
    }
    return all;
  }

  // The articles of key on the servers, after the local ones, as readKey prints those.
  bool remoteRead(const std::string& key) {
    bool found = false;
    std::string& b = out_.buffer();
    for (size_t i = 0; i < remotes_.size(); ++i) {
      std::vector<TDictClient::Definition> defs;
      if (!remotes_[i]->Define(key, &defs)) {
        remoteFailure(i);
        continue;
      }
      std::string database;
      for (const TDictClient::Definition& d : defs) {
        found = true;
        // A header is printed whenever the database changes between consecutive definitions;
        // database starts empty, so the first definition gets a header unless its database name is
        // empty.
        if (d.Database != database) {
          database = d.Database;
          b += "== " + d.Description + "\n-- dict://" + remotes_[i]->Address.Host + ":" +
               std::to_string(remotes_[i]->Address.Port) + "/" + d.Database + "\n";
        }
        size_t pos = 0;
        // Splits the text at line feeds and drops empty lines. Each line is indented unless --html
        // is given; for example "a\n\nb" gives "  a\n  b\n".
        while (pos < d.Text.size()) {
          size_t lf = d.Text.find('\n', pos);
          if (lf == std::string::npos) lf = d.Text.size();
          if (lf > pos) {
            if (!o_.html) b += "  ";
            b.append(d.Text, pos, lf - pos);
            b += '\n';
          }
          pos = lf + 1;
        }
      }
      // Writes out whatever has piled up after each server, when the buffer is full.
      out_.flushIfFull();
    }
    return found;
  }

  bool remoteInfo() {
    bool any = false;
    for (size_t i = 0; i < remotes_.size(); ++i) {
      std::string text;
      if (!remotes_[i]->Info(&text)) {
        remoteFailure(i);
        continue;
      }
      std::string& b = out_.buffer();
      // Adds a blank line before a server's block unless that block is the first thing in the
      // output: nothing buffered yet, the first server and no local dictionaries.
      if (!b.empty() || i > 0 || dicts_.Count() > 0) b += '\n';
      b += "Dictionary server: " + remoteNames_[i] + "\n" + text;
      any = true;
    }
    return any;
  }

  bool answer(std::string_view query) {
    // Reader wants a terminated string; the line buffer has none.
    key_.assign(query);
    if (!o_.read) {
      // A null order selects the dictionary-by-dictionary listing. The servers are asked only when
      // there are any.
      return report_.listKeys(
          key_.c_str(), o_.limit, o_.byDictionary ? nullptr : &order_,
          remotes_.empty() ? std::vector<std::vector<std::string>>{} : remoteKeys(key_));
    }
    // The local read runs first, so its output comes before the servers'. remoteRead is always
    // called, even when the local read found the key.
    bool local = report_.readKey(key_.c_str());
    if (remoteRead(key_) || local) return true;
    // No such key: its dictionary form, when that differs.
    const std::string form = dictionaryForm(key_);
    // The fallback to the dictionary form reads only the local dictionaries, and only when the
    // form is non-empty and differs from the key.
    if (form.empty() || form == key_) return false;
    message(key_ + ": no such key; reading its dictionary form " + form);
    return report_.readKey(form.c_str());
  }

  // The dictionary form of word by mcr.so and zal.mcr beside the program, or "" when
  // there is none or the morphology cannot be used (then nothing is said).
  std::string dictionaryForm(const std::string& word) {
    // Loading the morphology is tried once per process; a failure is remembered, so later --stdin
    // queries do not retry it.
    if (!morphologyTried_) {
      morphologyTried_ = true;
      if (mcr_.Load("mcr.dll") && mcr_.mcr_open && mcr_.mcr_normalize && mcr_.mcr_close) {
        morphology_ = mcr_.mcr_open((platform::programDir() / "zal.mcr").c_str());
      }
    }
    if (!morphology_) return {};
    const char* form = mcr_.mcr_normalize(morphology_, word.c_str());
    // A null result from mcr_normalize becomes the empty string, which answer treats as no form.
    return form ? form : "";
  }

  int answerStdin() {
    // The reader of standard input is handed out_, the same Output that collects the answers.
    LineInput in(0, out_);
    std::string_view line;
    bool found = false;
    while (in.next(&line)) {
      std::string& b = out_.buffer();
      b += "# ";
      // The query is echoed even when it has no answer, as in "# xyz\n" with nothing after it.
      b += line;
      b += '\n';
      if (answer(line)) found = true;
      out_.flushIfFull();
      // Stops reading queries once a write to standard output has failed; the final flush then
      // reports it.
      if (out_.failed()) break;
    }
    return found ? 0 : 1;
  }

  const Options& o_;
  Output out_;
  TOpenedDicts dicts_;
  Report report_;
  std::string key_;
  Vellum::TMcrDll mcr_;
  bool morphologyTried_ = false;
  void* morphology_ = nullptr;
  // The collation comes from the language of the environment, as the help text describes.
  TKeyOrder order_{TKeyOrder::environmentLanguage()};
  std::vector<std::unique_ptr<TDictClient>> remotes_;
  std::vector<std::string> remoteNames_;
  bool remoteFailed_ = false;
};

}  // namespace

// Help is printed without loading any library, so it works even without them; a failed write still
// gives status 2.
int run(int argc, char** argv) {
  Options o;
  if (int rc = parseCommandLine(argc, argv, o)) return rc;
  if (o.help) {
    Output out(1);
    out.buffer() += helpText();
    if (!out.flush()) {
      message(std::string("standard output: ") + std::strerror(errno));
      return 2;
    }
    return 0;
  }
  // The Lookup is a temporary, so its destructor closes the morphology as soon as run returns.
  return Lookup(o).run();
}

}  // namespace lookup
