#include "tools/lookup/lookup.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "client/keyorder.h"
#include "client/openeddicts.h"
#include "tools/lookup/cli.h"
#include "tools/lookup/engine.h"
#include "tools/lookup/output.h"
#include "tools/lookup/report.h"

namespace lookup {
namespace {

class Lookup {
 public:
  explicit Lookup(const Options& o) : o_(o), out_(1), report_(dicts_, out_, o.html) {}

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
    return o_.read ? report_.readKey(key_.c_str())
                   : report_.listKeys(key_.c_str(), o_.limit, o_.byDictionary ? nullptr : &order_);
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
