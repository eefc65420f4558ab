// Writes the sample MDict dictionary in every variant into a folder, with the
// records each should hold, for a reader of another origin to check:
// VARIANT.mdx, VARIANT.mdd and VARIANT.expected (key, a tab, the record with its line
// breaks as \n and \r; one entry a line), and the resources as files under
// resources/. With --generate, one large dictionary for the benchmarks.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/idxc/tests/mdictwriter.h"

namespace {

void put(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// A large dictionary for the benchmarks: count articles under distinct keys, each of
// its headword, eight to fifteen words of a common vocabulary and a reference to
// another article, in blocks of the sizes the usual dictionaries have.
int generate(uint64_t count, const std::string& path) {
  std::vector<std::string> vocabulary;
  for (const char* a : {"ab", "con", "de", "ex", "in", "per", "pro", "re", "sub", "trans"}) {
    for (const char* b :
         {"ceiv", "dict", "fer", "grad", "ject", "mit", "port", "scrib", "tend", "vert"}) {
      for (const char* c :
           {"",     "al", "ant", "ation", "ed",  "er",   "ing",  "ion", "ive", "ly",
            "ment", "or", "ous", "s",     "ure", "able", "ence", "ity", "ize", "ist"}) {
        vocabulary.push_back(std::string(a) + b + c);
      }
    }
  }
  std::vector<mdictwriter::Entry> entries;
  entries.reserve(count);
  uint64_t seed = 88172645463325252ull;
  auto next = [&] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  char key[32];
  for (uint64_t i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "word%07llu", static_cast<unsigned long long>(i));
    std::string text = "<b>" + std::string(key) + "</b> <i>n.</i>";
    const int words = 8 + static_cast<int>(next() % 8);
    for (int w = 0; w < words; ++w) {
      // More often the first words of the vocabulary, as in any text.
      const uint64_t r = next() % vocabulary.size();
      text += " " + vocabulary[r * r / vocabulary.size()];
    }
    char other[32];
    std::snprintf(other, sizeof other, "word%07llu",
                  static_cast<unsigned long long>(next() % count));
    text += ", see <a href=\"entry://" + std::string(other) + "\">" + other + "</a>";
    entries.push_back({key, std::move(text)});
  }
  mdictwriter::Options opt;
  opt.title = "Generated";
  opt.keysPerBlock = 128;
  opt.recordsPerBlock = 256;
  put(path, mdictwriter::write(entries, opt));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--generate") {
    return generate(std::strtoull(argv[2], nullptr, 10), argv[3]);
  }
  if (argc != 2) {
    std::cerr << "usage: mdict_fixtures FOLDER\n"
                 "       mdict_fixtures --generate COUNT FILE.mdx\n";
    return 2;
  }
  const std::string dir = argv[1];
  for (const auto& v : mdictwriter::variants()) {
    const auto articles = mdictwriter::sampleArticles(!v.options.styleSheet.empty());
    put(dir + "/" + v.name + ".mdx", mdictwriter::write(articles, v.options));
    mdictwriter::Options res = v.options;
    res.resources = true;
    put(dir + "/" + v.name + ".mdd", mdictwriter::write(mdictwriter::sampleResources(), res));
    std::string expected;
    for (const auto& e : articles) expected += e.key + "\t" + escaped(e.record) + "\n";
    put(dir + "/" + v.name + ".expected", expected);
  }
  for (const auto& r : mdictwriter::sampleResources()) {
    std::string name = r.key.substr(1);
    for (char& c : name) c = c == '\\' ? '/' : c;
    const std::filesystem::path file = std::filesystem::path(dir) / "resources" / name;
    std::filesystem::create_directories(file.parent_path());
    put(file.string(), r.record);
  }
  return 0;
}
