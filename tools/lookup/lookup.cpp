#include "tools/lookup/lookup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "bindings/mcrdll.h"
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
  explicit Lookup(const Options& o) : o_(o), out_(1), report_(dicts_, out_, o.html) {}
  ~Lookup() {
    if (morphology_) mcr_.mcr_close(morphology_);
  }
  Lookup(const Lookup&) = delete;
  Lookup& operator=(const Lookup&) = delete;

  int run() {
    if (int rc = openEngine(dicts_)) return rc;
    if (int rc = openDictionaries(dicts_, o_)) return rc;
    if (o_.fulltext) {
      dicts_.AddSearchIndexAll(2);
      dicts_.RemoveSearchIndexAll(1);
    }
    int rc;
    if (o_.info) {
      rc = report_.info();
    } else if (o_.stdinMode) {
      rc = answerStdin();
    } else {
      rc = answer(o_.query) ? 0 : 1;
    }
    if (!out_.flush()) {
      message(std::string("standard output: ") + std::strerror(errno));
      return 2;
    }
    return rc;
  }

 private:
  bool answer(std::string_view query) {
    // Reader wants a terminated string; the line buffer has none.
    key_.assign(query);
    if (!o_.read) {
      return report_.listKeys(key_.c_str(), o_.limit, o_.byDictionary ? nullptr : &order_);
    }
    if (report_.readKey(key_.c_str())) return true;
    // No such key: its dictionary form, when that differs.
    const std::string form = dictionaryForm(key_);
    if (form.empty() || form == key_) return false;
    message(key_ + ": no such key; reading its dictionary form " + form);
    return report_.readKey(form.c_str());
  }

  // The dictionary form of word by mcr.so and zal.mcr beside the program, or "" when
  // there is none or the morphology cannot be used (then nothing is said).
  std::string dictionaryForm(const std::string& word) {
    if (!morphologyTried_) {
      morphologyTried_ = true;
      if (mcr_.Load("mcr.dll") && mcr_.mcr_open && mcr_.mcr_normalize && mcr_.mcr_close) {
        morphology_ = mcr_.mcr_open((platform::programDir() / "zal.mcr").c_str());
      }
    }
    if (!morphology_) return {};
    const char* form = mcr_.mcr_normalize(morphology_, word.c_str());
    return form ? form : "";
  }

  int answerStdin() {
    LineInput in(0, out_);
    std::string_view line;
    bool found = false;
    while (in.next(&line)) {
      std::string& b = out_.buffer();
      b += "# ";
      b += line;
      b += '\n';
      if (answer(line)) found = true;
      out_.flushIfFull();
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
  TKeyOrder order_{TKeyOrder::environmentLanguage()};
};

}  // namespace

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
  return Lookup(o).run();
}

}  // namespace lookup
