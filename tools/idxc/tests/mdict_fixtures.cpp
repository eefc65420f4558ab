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

// A large dictionary for the benchmarks: count articles under distinct keys, with a
// reference each, in blocks of the sizes the usual dictionaries have.
int generate(uint64_t count, const std::string& path) {
  std::vector<mdictwriter::Entry> entries;
  entries.reserve(count);
  char key[32];
  for (uint64_t i = 0; i < count; ++i) {
    std::snprintf(key, sizeof key, "word%07llu", static_cast<unsigned long long>(i));
    const std::string next = "word" + std::to_string((i * 7919) % count);
    entries.push_back({key, "<b>" + std::string(key) + "</b> <i>n.</i> the " + std::to_string(i) +
                                "th sample article, see <a href=\"entry://" + next + "\">" + next +
                                "</a>"});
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
