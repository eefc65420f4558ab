// Feeds arbitrary bytes to idxc's MDict reader as a dictionary and its resources.
//
// Input: the .mdx file, then optionally the bytes "\n#~#\n" and an .mdd file. Every
// article is run through the word scanner and the windows-1251 output. The fuzzing
// build skips the files' checksums, so that changed bytes reach what follows them.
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
  void resource(const std::string& name, std::string_view bytes) override {
    // What the reader hands over stays inside the dictionary's folder.
    if (name.empty() || name[0] == '/' || name.find("..") == 0 ||
        name.find("/../") != std::string::npos) {
      std::abort();
    }
    sink_ += bytes.size();
  }

 private:
  text::CodePage cp_{"windows-1251"};
  size_t sink_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t sep = in.find("\n#~#\n");
  fuzzwork::clear();
  put("d.mdx", in.substr(0, sep));
  if (sep != std::string_view::npos) put("d.mdd", in.substr(sep + 5));
  Sink sink;
  idxc::ReadOptions opt;
  try {
    idxc::readMdict(dir() + "/d.mdx", sink, opt);
  } catch (const std::exception&) {
    // Bad input is reported, never a crash.
  }
  return 0;
}
