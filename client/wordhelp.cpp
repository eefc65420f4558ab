/*
 * Gives help with a word the dictionaries do not hold as typed. TFormReader passes a word to the
 * loaded morphology library's normalize call. TSpeller loads each Hunspell dictionary named on a
 * "hunspell NAME" line, keeping converters to and from its character set and an alphabet taken
 * from the .aff TRY line. suggest() asks only the dictionaries whose alphabet covers the word,
 * tries one-edit candidates against them first, and falls back to Hunspell's own search only when
 * those find nothing. TSuggestionQueue runs such a search on one worker thread, where a ticket
 * counter under one mutex decides which answer is still wanted.
 */
#include "client/wordhelp.h"

#include <hunspell/hunspell.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "text/recode.h"

namespace fs = std::filesystem;

namespace wordhelp {
namespace {

// The limit counts bytes, not letters: a Cyrillic letter takes two bytes in UTF-8, so a Russian
// word may have at most 50 letters.
constexpr size_t kMaxWordBytes = 100;
// Hunspell offers up to fifteen; the list shows those the dictionaries hold.
constexpr int kMaxSuggestions = 15;

// The code points of UTF-8 text, letters lower-cased; bytes that are no UTF-8 are -1.
std::vector<UChar32> lowerCodePoints(const std::string& s) {
  std::vector<UChar32> out;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(s.size());
  while (i < n) {
    UChar32 c;
    // U8_NEXT moves i past one code point of one to four bytes and gives a negative c for a
    // malformed sequence, which the next line turns into -1 so callers test c < 0 alone.
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, n, c);
    out.push_back(c < 0 ? -1 : u_tolower(c));
  }
  return out;
}

// The order matters, since open() takes the first folder holding both files: the morphology file's
// own folder comes before $DICPATH, which comes before the system folders. Empty entries, as in
// "a::b" or after a trailing colon, are skipped.
std::vector<fs::path> hunspellFolders(const fs::path& own) {
  std::vector<fs::path> folders{own};
  if (const char* env = std::getenv("DICPATH")) {
    std::stringstream list(env);
    std::string item;
    while (std::getline(list, item, ':')) {
      if (!item.empty()) folders.emplace_back(item);
    }
  }
  folders.emplace_back("/usr/share/hunspell");
  folders.emplace_back("/usr/share/myspell");
  return folders;
}

// The TRY line of an .aff file as it stands (in the dictionary's character set).
std::string tryLetters(const fs::path& aff) {
  std::ifstream in(aff);
  std::string line;
  while (std::getline(in, line)) {
    // Only the first TRY line counts; with none, or an unreadable file, the result is empty and
    // the dictionary's alphabet stays empty.
    if (line.rfind("TRY ", 0) == 0) return line.substr(4);
  }
  return {};
}

}  // namespace

// Checks single bytes, so any byte of 0x80 and up passes: UTF-8 letters need no decoding here, and
// malformed UTF-8 is caught later by the callers. "two words" fails at its space.
bool isWord(const std::string& word) {
  if (word.empty() || word.size() > kMaxWordBytes) return false;
  for (char ch : word) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

// ---- TFormReader

TFormReader::~TFormReader() {
  // Closes only a handle that open() got, through an entry point that was resolved.
  if (handle_ && mcr_.mcr_close) mcr_.mcr_close(handle_);
}

bool TFormReader::open(const std::string& dictFile, const std::string& library) {
  // A second call while a dictionary is open keeps it and reports success, whatever the arguments.
  if (handle_) return true;
  // All three entry points must resolve, since form() and the destructor call them without further
  // checks.
  if (!mcr_.Load(library.c_str()) || !mcr_.mcr_open || !mcr_.mcr_normalize || !mcr_.mcr_close)
    return false;
  handle_ = mcr_.mcr_open(dictFile.c_str());
  return handle_ != nullptr;
}

std::string TFormReader::form(const std::string& word) {
  // Empty or spaced text never reaches the library.
  if (!handle_ || !isWord(word)) return {};
  const char* f = mcr_.mcr_normalize(handle_, word.c_str());
  return f ? f : "";
}

// ---- TSpeller

struct TSpeller::TDict {
  Hunhandle* h = nullptr;
  std::unique_ptr<text::Recoder> toDict, fromDict;  // null for a UTF-8 dictionary
  std::set<UChar32> alphabet;                       // lower-cased; empty: every word

  ~TDict() {
    if (h) Hunspell_destroy(h);
  }

  bool knows(const std::string& word) const {
    std::string w = word;
    // A word the dictionary's character set cannot hold, such as a Cyrillic word for a Latin-1
    // dictionary, counts as unknown and is not sent to Hunspell.
    if (toDict && !toDict->convert(word, &w)) return false;
    return Hunspell_spell(h, w.c_str()) != 0;
  }

  // The words one edit away from word that this dictionary knows: two neighbouring
  // letters swapped, one left out, one of the alphabet added, one replaced by one of it.
  std::vector<std::string> oneEditAway(const std::string& word) const {
    std::vector<UChar32> w;
    for (int32_t i = 0, n = static_cast<int32_t>(word.size()); i < n;) {
      UChar32 c;
      U8_NEXT(reinterpret_cast<const uint8_t*>(word.data()), i, n, c);
      // A malformed byte gives no candidates at all.
      if (c < 0) return {};
      w.push_back(c);
    }
    std::vector<std::string> out;
    // Each candidate string is spelled at most once: inserting an "l" before or after an existing
    // "l" gives the same string.
    std::set<std::string> tried;
    auto tryWord = [&](const std::vector<UChar32>& cs) {
      std::string s;
      for (UChar32 c : cs) {
        char buf[U8_MAX_LENGTH];
        int32_t len = 0;
        UBool error = false;
        U8_APPEND(reinterpret_cast<uint8_t*>(buf), len, U8_MAX_LENGTH, c, error);
        // A code point U8_APPEND cannot encode drops the whole candidate.
        if (error) return;
        s.append(buf, size_t(len));
      }
      if (s.empty() || !tried.insert(s).second) return;
      if (knows(s)) out.push_back(std::move(s));
    };
    // For n letters and an alphabet of a letters there are n-1 swaps, n removals, (n+1)·a
    // insertions and up to n·(a-1) replacements; "recieve" with 26 letters gives 6+7+208+175 = 396
    // spelling checks at most.
    const size_t n = w.size();
    for (size_t i = 0; i + 1 < n; ++i) {
      std::vector<UChar32> c = w;
      std::swap(c[i], c[i + 1]);
      tryWord(c);
    }
    // n > 1 keeps a one-letter word from becoming empty.
    for (size_t i = 0; i < n && n > 1; ++i) {
      std::vector<UChar32> c = w;
      c.erase(c.begin() + long(i));
      tryWord(c);
    }
    for (size_t i = 0; i <= n; ++i) {
      // The alphabet is an ordered set, so results come by kind of edit, then position, then code
      // point.
      for (UChar32 a : alphabet) {
        std::vector<UChar32> c = w;
        c.insert(c.begin() + long(i), a);
        tryWord(c);
      }
    }
    for (size_t i = 0; i < n; ++i) {
      for (UChar32 a : alphabet) {
        // The alphabet is lower-cased, so the comparison is with the lower-cased letter; a capital
        // is not replaced by its own small letter.
        if (a == u_tolower(w[i])) continue;
        std::vector<UChar32> c = w;
        c[i] = a;
        tryWord(c);
      }
    }
    return out;
  }

  // Only alphabetic code points are checked, so digits, hyphens and apostrophes never rule a
  // dictionary out; a malformed byte rules out every dictionary that has an alphabet. "карова"
  // fails an alphabet with no "к".
  bool holdsLettersOf(const std::string& word) const {
    if (alphabet.empty()) return true;
    for (UChar32 c : lowerCodePoints(word)) {
      if (c < 0) return false;
      if (u_isalpha(c) && !alphabet.count(c)) return false;
    }
    return true;
  }
};

TSpeller::TSpeller() = default;
TSpeller::~TSpeller() = default;

// The count includes dictionaries from any earlier call, since dicts_ is never cleared.
int TSpeller::open(const std::string& dictFile) {
  std::ifstream in(dictFile);
  if (!in) return 0;
  const fs::path file(dictFile);
  // A bare file name is looked for beside itself in the current folder.
  const auto folders = hunspellFolders(file.has_parent_path() ? file.parent_path() : ".");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind, name;
    // Lines with fewer than two fields or another first word are skipped.
    if (!(fields >> kind >> name) || kind != "hunspell") continue;
    for (const fs::path& folder : folders) {
      std::error_code ec;
      const fs::path aff = folder / (name + ".aff"), dic = folder / (name + ".dic");
      // Both files must be in the same folder; otherwise the next folder is tried.
      if (!fs::is_regular_file(aff, ec) || !fs::is_regular_file(dic, ec)) continue;
      auto d = std::make_unique<TDict>();
      d->h = Hunspell_create(aff.c_str(), dic.c_str());
      // A dictionary Hunspell cannot create stops the search for this name instead of trying later
      // folders; so does a failed converter below, and d then frees the handle.
      if (!d->h) break;
      const char* enc = Hunspell_get_dic_encoding(d->h);
      // ISO8859-1 is assumed when the dictionary names no encoding.
      const std::string encoding = enc && *enc ? enc : "ISO8859-1";
      std::string letters = tryLetters(aff);
      if (!text::isUtf8Name(encoding)) {
        d->toDict = std::make_unique<text::Recoder>("UTF-8", encoding);
        d->fromDict = std::make_unique<text::Recoder>(encoding, "UTF-8");
        if (!d->toDict->ok() || !d->fromDict->ok()) break;
        std::string utf8;
        // A TRY line that fails to convert leaves the alphabet empty, so this dictionary is then
        // asked about every word.
        letters = d->fromDict->convert(letters, &utf8) ? utf8 : std::string();
      }
      for (UChar32 c : lowerCodePoints(letters)) {
        if (c >= 0 && u_isalpha(c)) d->alphabet.insert(c);
      }
      dicts_.push_back(std::move(d));
      break;
    }
  }
  return static_cast<int>(dicts_.size());
}

std::vector<std::string> TSpeller::suggest(const std::string& word) const {
  std::vector<std::string> out;
  if (!isWord(word)) return out;
  std::vector<const TDict*> asked;
  for (const auto& d : dicts_) {
    // A word known to any dictionary of its alphabet gets no suggestions at all.
    if (!d->holdsLettersOf(word)) continue;
    if (d->knows(word)) return {};
    asked.push_back(d.get());
  }
  // Seeding seen with the word keeps it out of the list, and a word found by two dictionaries
  // appears once.
  std::set<std::string> seen{word};
  for (const TDict* d : asked) {
    for (std::string& s : d->oneEditAway(word)) {
      if (static_cast<int>(out.size()) >= kMaxSuggestions) break;
      if (seen.insert(s).second) out.push_back(std::move(s));
    }
  }
  if (!out.empty()) return out;
  // Reached only when no dictionary knows a one-edit word.
  for (const TDict* d : asked) {
    std::string w = word;
    if (d->toDict) d->toDict->convert(word, &w);
    char** list = nullptr;
    const int n = Hunspell_suggest(d->h, &list, w.c_str());
    for (int i = 0; i < n && static_cast<int>(out.size()) < kMaxSuggestions; ++i) {
      std::string s = list[i] ? list[i] : "";
      // Entries that do not convert back to UTF-8 are skipped.
      if (d->fromDict && !d->fromDict->convert(list[i], &s)) continue;
      if (!s.empty() && seen.insert(s).second) out.push_back(std::move(s));
    }
    // The list is freed for each dictionary once its entries are copied.
    Hunspell_free_list(d->h, &list, n);
  }
  return out;
}

// ---- TSuggestionQueue

TSuggestionQueue::TSuggestionQueue(std::function<TSearch()> prepare, TDone done)
    : done_(std::move(done)) {
  // The thread starts in the body, once every member is set, because run() uses them at once;
  // prepare moves into the thread so it runs there.
  thread_ = std::thread([this, p = std::move(prepare)]() mutable { run(std::move(p)); });
}

// Moving latest_ on makes a search under way stale, and stop_ ends the wait in run().
TSuggestionQueue::~TSuggestionQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    ++latest_;
  }
  wake_.notify_all();
  // The thread must end before done_ and the mutex are destroyed.
  thread_.join();
}

// One slot only: asking "hous" and then "mouze" before the thread takes "hous" searches "mouze"
// alone.
uint64_t TSuggestionQueue::ask(const std::string& word) {
  uint64_t ticket;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ticket = ++latest_;
    waiting_ = ticket;
    word_ = word;
  }
  wake_.notify_all();
  return ticket;
}

// No wake-up is needed: with waiting_ at 0 the thread finds nothing to take.
void TSuggestionQueue::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++latest_;
  waiting_ = 0;
}

bool TSuggestionQueue::current(uint64_t ticket) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The first ask gives 1, so ticket 0 is never current.
  return ticket != 0 && ticket == latest_;
}

void TSuggestionQueue::run(std::function<TSearch()> prepare) {
  // Without prepare, or with a null search, every answer is an empty list.
  const TSearch search = prepare ? prepare() : TSearch();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || waiting_ != 0; });
    if (stop_) return;
    const uint64_t ticket = waiting_;
    const std::string word = word_;
    waiting_ = 0;
    // The lock is released during the search so ask(), cancel() and current() do not wait for it.
    lock.unlock();
    std::vector<std::string> found = search ? search(word) : std::vector<std::string>();
    lock.lock();
    if (stop_) return;
    // ask(), cancel() and the destructor each move latest_ on, so any of them since the search
    // began drops its answer.
    if (ticket != latest_) continue;
    // done_ runs unlocked so it may call current() without deadlocking on the mutex.
    lock.unlock();
    done_(ticket, word, std::move(found));
    lock.lock();
  }
}

}  // namespace wordhelp
