// Writes the fuzzer's seed indexes into the folder given: small well-formed files that
// reach every part of the format (header, metadata, prefix-only nodes, several search
// indexes, shared bodies, children out of byte order).
#include <cstdio>
#include <string>

#include "keyscan/writer/idxwriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  auto write = [&](const idxw::IndexWriter& w, const char* name) {
    std::string error;
    if (!w.writeFile(dir + "/" + name, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ok = false;
    }
  };

  idxw::IndexWriter one;
  one.addRecord("a", 1, 0, "x");
  write(one, "one-key.idx");

  idxw::IndexWriter words;
  words.addHeader("Version", "1");
  for (const char* k : {"a", "ab", "abc", "abd", "b", "ba", "bab", "zz"}) {
    words.addRecord(k, 1, 0, std::string("text of ") + k);
  }
  words.addRecord("ab", 2, 1, "full text");
  words.addRecord("ab", 0, 2, "");
  words.addMetadata("INFO.DictionaryName", "seed");
  words.addMetadata("OPTIONS.CaseSensitive", "1");
  words.setFlags("b", 0);
  write(words, "words.idx");

  idxw::IndexWriter folded(idxw::ChildOrder::insertion);
  for (const char* k : {"Apple", "apple", "APPLE", "\xE9t\xE9", "\xC9t\xC9"}) {
    folded.addRecord(k, 1, 0, k);
  }
  folded.addMetadata("OPTIONS.LanguageFile", "english.lang");
  write(folded, "folded.idx");
  return ok ? 0 : 1;
}
