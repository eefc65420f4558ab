// Compiles dictionaries into one index file.
//
// What the index holds:
//   search index 0  metadata: "_METADATA." + INFO.DictionaryName, INFO.DictionaryInfo,
//                   INFO.IconText, INFO.KeyLanguage (when the inputs that name the
//                   language of their headwords agree), OPTIONS.CaseSensitive,
//                   OPTIONS.LanguageFile, STATISTICS.IndexCount, .SourceCount, .KeyCount,
//                   .ArticleCount, .FullTextWordCount, INDEXES.i.IndexName (i = 0..IndexCount-1),
//                   INDEXES.i.KeyCount, SOURCES.j.SourceName, .SourceFile,
//                   .SourceFormat, .SourceURL, .SourceInfo, .KeyCount, .ArticleCount
//                   (j = 0..SourceCount-1; empty values are left out)
//   search index 1  every headword, one record per article filed under it, source j
//                   for the j-th input; unless OPTIONS.CaseSensitive is "1", in one
//                   letter case (see KeyCase in compiler.cpp)
//   search index 2  every word of every article, lower-cased, with a record for each
//                   article holding it (at most fulltextLimit, the first ones in input
//                   order), pointing at the same bodies
// Every article body is stored once, however many keys refer to it. Children are in
// byte order, so the same inputs and options give the same bytes.
//
// The files the articles name (pictures, sounds, style sheets: a StarDict res/ folder,
// a DSL .dsl.files.zip or .dsl.files/ folder) go to one resource file beside the index,
// its name with ".res" for ".idx" (resources::fileFor; the format is described in
// client/resources.h). Names are relative with forward slashes (leading backslashes
// are left out, the others read as slashes); an absolute name, a ".." part or an empty
// part stops the compilation with InputError. Of two resources of one name the first is kept, with
// a warning. The bytes are spilled to a temporary file beside the output as they come, and renamed
// into place once the index is written; a dictionary without resources removes the resource file an
// older build left.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/idxc/source.h"

namespace idxc {

struct Options {
  std::vector<std::string> inputs;
  std::string output;
  Format format = Format::automatic;  // for every input; automatic: detected per file
  ReadOptions read;
  std::string encoding = "UTF-8";  // of the output
  bool fulltext = true;
  size_t fulltextLimit = 1000;
  // Metadata entries (names without "_METADATA.") that replace or add to the ones
  // the compiler makes, in order; an empty value removes an entry.
  std::vector<std::pair<std::string, std::string>> metadata;
};

struct Summary {
  size_t keys = 0;             // distinct headword keys
  size_t articles = 0;         // distinct article bodies
  size_t fulltextWords = 0;    // full-text keys
  size_t skippedKeys = 0;      // headwords that could not be keys
  uint64_t bytes = 0;          // size of the index file
  size_t resources = 0;        // files in the resource file beside it
  uint64_t resourceBytes = 0;  // size of the resource file
  double seconds = 0;
  bool written = true;  // false: the inputs held no headword, so no index was written
};

struct Reporter {
  // A headword left out, or input repaired: one line of text.
  std::function<void(const std::string&)> warning;
  // stage ("reading FILE", "full text", "writing"), done of total.
  std::function<void(const std::string&, uint64_t, uint64_t)> progress;
  // Asked at every progress point (and before the index is written): true stops the
  // compilation with Cancelled.
  std::function<bool()> cancelled;
  // The distinct headword keys read so far, at every progress point.
  std::function<void(size_t)> headwords;
};

// Thrown by compile when Reporter::cancelled said so; nothing was written.
// Not a runtime_error, so that no reader takes it for damage of its own.
class Cancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

// Inputs without a single headword that can be a key give a warning and no index
// (Summary::written false; an existing output file stays as it was).
// Throws InputError for bad input, Cancelled when the reporter asked to stop, and
// std::runtime_error for anything else that stops the compilation (unknown encoding, output not
// writable); the output file is then neither created nor changed.
Summary compile(const Options& options, const Reporter& reporter);

// The language data file that suits an output encoding.
std::string languageFileFor(const std::string& encoding);

}  // namespace idxc
