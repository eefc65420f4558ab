// Feeds arbitrary bytes to idxc's XDXF reader as a dictionary file.
//
// Input: a flag byte (bit 0: the rest is written as NAME.xdxf.gz, read through the
// streaming inflater, so damaged compressed data is read too), then the file's bytes.
// Every article is run through the word scanner and the windows-1251 output.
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
    if (headwords.empty()) std::abort();  // the reader files no article without a key
    size_t words = 0;
    idxc::forEachWord(html, [&](std::string_view w) { words += w.size(); });
    std::string key;
    for (const auto& h : headwords) {
      if (h.empty()) std::abort();
      cp_.key(h, &key);
    }
    sink_ += cp_.body(html).size() + words;
  }

 private:
  text::CodePage cp_{"windows-1251"};
  size_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool gz = data[0] & 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzwork::clear();
  const std::string name = gz ? "d.xdxf.gz" : "d.xdxf";
  put(name, rest);
  Sink sink;
  idxc::ReadOptions opt;
  try {
    idxc::readXdxf(dir() + "/" + name, sink, opt);
  } catch (const std::exception&) {
    // Bad input is reported, never a crash.
  }
  return 0;
}
