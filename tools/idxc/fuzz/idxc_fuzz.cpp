// Feeds arbitrary bytes to idxc's input readers as the files of a dictionary.
//
// Input: a format byte (low two bits: 0 tab, 1 DSL, 2 dictd, 3 StarDict; bit 2: the
// data file is gzip'ed as-is, so damaged compressed data is read too), then up to
// three files separated by the bytes "\n#~#\n": the main file, the second file
// (dictd: .dict, StarDict: .idx) and the third (StarDict: .dict). Every article is
// run through the word scanner and the windows-1251 output.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/codepage.h"
#include "tools/idxc/fuzz/workdir.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace {

using fuzzwork::dir;
using fuzzwork::put;

class Sink : public idxc::ArticleSink {
 public:
  void article(const std::vector<std::string>& headwords, std::string_view html) override {
    size_t words = 0;
    idxc::forEachWord(html, [&](std::string_view w) { words += w.size(); });
    std::string key;
    for (const auto& h : headwords) cp_.key(h, &key);
    sink_ += cp_.body(html).size() + words;
  }

 private:
  text::CodePage cp_{"windows-1251"};
  size_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int format = data[0] & 3;
  const bool dz = data[0] & 4;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> parts;
  for (int i = 0; i < 2; ++i) {
    const size_t sep = rest.find("\n#~#\n");
    if (sep == std::string_view::npos) break;
    parts.push_back(rest.substr(0, sep));
    rest.remove_prefix(sep + 5);
  }
  parts.push_back(rest);
  while (parts.size() < 3) parts.emplace_back();

  fuzzwork::clear();
  Sink sink;
  idxc::ReadOptions opt;
  try {
    switch (format) {
      case 0:
        put("d.txt", parts[0]);
        idxc::readTabText(dir() + "/d.txt", sink, opt);
        break;
      case 1:
        put("d.dsl", parts[0]);
        idxc::readDsl(dir() + "/d.dsl", sink, opt);
        break;
      case 2:
        put("d.index", parts[0]);
        put(dz ? "d.dict.dz" : "d.dict", parts[1]);
        idxc::readDictd(dir() + "/d.index", sink, opt);
        break;
      default:
        put("d.ifo", parts[0]);
        put("d.idx", parts[1]);
        put(dz ? "d.dict.dz" : "d.dict", parts[2]);
        idxc::readStarDict(dir() + "/d.ifo", sink, opt);
        break;
    }
  } catch (const std::exception&) {
    // Bad input is reported, never a crash.
  }
  return 0;
}
