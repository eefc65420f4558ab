// Dictionary forms through mcr.so loaded by file name, spelling suggestions through the
// installed Hunspell dictionaries, and the search thread's rule that an older search
// never answers after a newer one was asked.
#include "client/wordhelp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "testsupport.h"

namespace {

using testsupport::binDir;

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The expected forms come from zal.mcr beside the test program; "dictionary" is its own form, and
// "two words" and "" are stopped by isWord before the library is called.
TEST(WordHelp, FormsThroughTheMorphologyLibrary) {
  wordhelp::TFormReader forms;
  ASSERT_TRUE(forms.open((binDir() / "zal.mcr").string(), (binDir() / "mcr.so").string()));
  const std::pair<const char*, const char*> cases[] = {
      {"mice", "mouse"},    {"went", "go"},     {"dictionaries", "dictionary"},
      {"книгами", "книга"}, {"dictionary", ""}, {"qzxwvkj", ""},
      {"two words", ""},    {"", ""},
  };
  for (const auto& [word, form] : cases) EXPECT_EQ(forms.form(word), form) << word;
}

// One reader fails on the missing dictionary file, the other on the missing library; form() stays
// empty either way.
TEST(WordHelp, NoFormsWithoutTheLibraryOrItsFile) {
  testsupport::TempDir dir;
  wordhelp::TFormReader noFile;
  EXPECT_FALSE(noFile.open((dir.path() / "zal.mcr").string(), (binDir() / "mcr.so").string()));
  EXPECT_EQ(noFile.form("mice"), "");
  wordhelp::TFormReader noLibrary;
  EXPECT_FALSE(noLibrary.open((binDir() / "zal.mcr").string(), (dir.path() / "mcr.so").string()));
  EXPECT_EQ(noLibrary.form("mice"), "");
}

TEST(WordHelp, SuggestionsFromTheDictionaryOfTheWordsAlphabet) {
  wordhelp::TSpeller speller;
  // Both dictionaries named in zal.mcr must be installed on the machine running the test.
  ASSERT_EQ(speller.open((binDir() / "zal.mcr").string()), 2) << "hunspell-en-us, hunspell-ru";
  const std::vector<std::string> english = speller.suggest("recieve");
  EXPECT_TRUE(contains(english, "receive"));
  // suggest() leaves the word itself out.
  EXPECT_FALSE(contains(english, "recieve"));
  // Two edits away: nothing one edit away is a word, Hunspell's own search finds it.
  EXPECT_TRUE(contains(speller.suggest("acommodait"), "accommodate"));
  const std::vector<std::string> russian = speller.suggest("карова");
  EXPECT_TRUE(contains(russian, "корова"));
  // Only the Russian dictionary was asked: every suggestion is Cyrillic.
  for (const std::string& s : russian) EXPECT_GE(static_cast<unsigned char>(s[0]), 0xD0) << s;
  // Words spelled right, and what is no word, get none.
  for (const char* word : {"receive", "книгами", "two words", ""})
    EXPECT_TRUE(speller.suggest(word).empty()) << word;
}

// A missing morphology file loads no dictionary, so nothing is suggested.
TEST(WordHelp, SpellerWithoutItsFileHasNoDictionaries) {
  testsupport::TempDir dir;
  wordhelp::TSpeller speller;
  EXPECT_EQ(speller.open((dir.path() / "zal.mcr").string()), 0);
  EXPECT_TRUE(speller.suggest("recieve").empty());
}

// A search that holds the first word until the test lets it go.
struct TGatedSearch {
  // started tells the test the first search is under way; release lets it finish.
  std::promise<void> started, release;
  std::shared_future<void> released{release.get_future().share()};
  // exchange makes only the first search wait at the gate.
  std::atomic<bool> first{true};
  wordhelp::TSuggestionQueue::TSearch search() {
    return [this](const std::string& word) {
      if (first.exchange(false)) {
        started.set_value();
        released.wait();
      }
      // The "!" shows which word a delivered answer came from.
      return std::vector<std::string>{word + "!"};
    };
  }
};

struct TAnswers {
  std::mutex mutex;
  std::vector<std::string> got;
  std::promise<void> second;
  void take(const std::string& s) {
    std::lock_guard<std::mutex> lock(mutex);
    got.push_back(s);
    // set_value runs on the first answer only, since a second call on the same promise would
    // throw.
    if (got.size() == 1) second.set_value();
  }
};

TEST(WordHelp, AnOlderSearchNeverAnswersAfterANewerAsk) {
  TGatedSearch gate;
  TAnswers answers;
  auto future = answers.second.get_future();
  {
    // "recieve" runs while "hous" waits and is then replaced by "mouze"; "recieve" is stale once
    // "mouze" is asked.
    wordhelp::TSuggestionQueue queue(
        [&] { return gate.search(); },
        [&](uint64_t, const std::string&, std::vector<std::string> r) { answers.take(r.at(0)); });
    const uint64_t first = queue.ask("recieve");
    gate.started.get_future().wait();  // under way
    queue.ask("hous");                 // waiting
    const uint64_t third = queue.ask("mouze");
    EXPECT_FALSE(queue.current(first));
    EXPECT_TRUE(queue.current(third));
    gate.release.set_value();
    // Leaving the block destroys the queue, joining its thread, so the list below can gain no
    // later answer.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }
  EXPECT_EQ(answers.got, std::vector<std::string>{"mouze!"});
}

TEST(WordHelp, ACancelledSearchDoesNotAnswer) {
  TGatedSearch gate;
  TAnswers answers;
  auto future = answers.second.get_future();
  wordhelp::TSuggestionQueue queue(
      [&] { return gate.search(); },
      [&](uint64_t, const std::string&, std::vector<std::string> r) { answers.take(r.at(0)); });
  const uint64_t ticket = queue.ask("recieve");
  gate.started.get_future().wait();
  // cancel() makes the search under way stale before it is let go.
  queue.cancel();
  EXPECT_FALSE(queue.current(ticket));
  gate.release.set_value();
  // Only this later ask may answer.
  queue.ask("hous");
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The worker thread writes answers under this mutex.
  std::lock_guard<std::mutex> lock(answers.mutex);
  EXPECT_EQ(answers.got, std::vector<std::string>{"hous!"});
}

}  // namespace
