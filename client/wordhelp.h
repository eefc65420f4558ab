// Help with a word the dictionaries do not hold as typed: its dictionary form through
// the morphology library mcr.so, and spelling suggestions from the Hunspell
// dictionaries the morphology file (zal.mcr) names, searched on a thread of their own.
// Words are UTF-8 throughout. Qt-free.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bindings/mcrdll.h"

namespace wordhelp {

// One word: not empty, no white space or control characters, at most 100 bytes.
bool isWord(const std::string& word);

// The dictionary form of a word through mcr.so. Used by one thread at a time.
class TFormReader {
 public:
  TFormReader() = default;
  ~TFormReader();
  TFormReader(const TFormReader&) = delete;
  TFormReader& operator=(const TFormReader&) = delete;

  // Loads library as the programs load libraries ("mcr.dll" is mcr.so beside the
  // program or in the current folder) and opens dictFile with it. False when either
  // fails; form() then gives nothing.
  bool open(const std::string& dictFile, const std::string& library = "mcr.dll");
  bool opened() const { return handle_ != nullptr; }
  // The dictionary form of word; empty when there is none, the morphology does not know
  // the word, or word is its own dictionary form.
  std::string form(const std::string& word);

 private:
  Vellum::TMcrDll mcr_;
  void* handle_ = nullptr;
};

// Spelling suggestions from the Hunspell dictionaries that a morphology file names on
// its "hunspell NAME" lines, each looked for as mcr.so looks for it: beside the file,
// in each folder of $DICPATH, then /usr/share/hunspell and /usr/share/myspell. A word
// goes to the dictionaries whose alphabet (the TRY letters of the .aff file) holds
// every letter of it, so an English dictionary is not asked about a Russian word.
class TSpeller {
 public:
  TSpeller();
  ~TSpeller();
  TSpeller(const TSpeller&) = delete;
  TSpeller& operator=(const TSpeller&) = delete;

  // The dictionaries that could be loaded; 0 when none (the file missing too).
  int open(const std::string& dictFile);
  // Suggestions for word, best first, each once, word itself left out; none for a word
  // a dictionary of its alphabet knows as it is spelled. First the words one edit away
  // (two letters swapped, one left out, one added, one replaced) that a dictionary
  // knows, which takes milliseconds; only when there are none, Hunspell's own search,
  // which takes a tenth of a second or more.
  std::vector<std::string> suggest(const std::string& word) const;

  struct TDict;

 private:
  std::vector<std::unique_ptr<TDict>> dicts_;
};

// Searches one at a time on a thread of its own. Each ask() gets a ticket; a newer ask
// or cancel() drops the search still waiting and makes the one under way stale: its
// answer is not delivered. done runs on the search thread; the receiver checks
// current(ticket) again where it takes the answer, since a newer ask may come in
// between.
class TSuggestionQueue {
 public:
  using TSearch = std::function<std::vector<std::string>(const std::string& word)>;
  using TDone =
      std::function<void(uint64_t ticket, const std::string& word, std::vector<std::string>)>;

  // prepare runs first on the thread (loading dictionaries there keeps the caller's
  // thread free) and gives the search each word goes through.
  TSuggestionQueue(std::function<TSearch()> prepare, TDone done);
  // Waits for a search under way; its answer is dropped.
  ~TSuggestionQueue();
  TSuggestionQueue(const TSuggestionQueue&) = delete;
  TSuggestionQueue& operator=(const TSuggestionQueue&) = delete;

  uint64_t ask(const std::string& word);
  void cancel();
  bool current(uint64_t ticket) const;

 private:
  void run(std::function<TSearch()> prepare);

  TDone done_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t latest_ = 0;   // the ticket of the newest ask; cancel() moves it on
  uint64_t waiting_ = 0;  // the ticket of the search not yet started; 0 none
  std::string word_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace wordhelp
