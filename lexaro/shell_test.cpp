// Lexaro's state without a window: when the open cards are recorded at the end.
#include "lexaro/shell.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct TCountedCards : TCardWindows {
  int *restored, *saved;
  TCountedCards(int* r, int* s) : restored(r), saved(s) {}
  void OpenCardWindow(const QString&, TResult*, std::optional<QRect>, bool) override {}
  void SaveWindows(TTreeconfDll&) override { ++*saved; }
  void RestoreWindows(TTreeconfDll&) override { ++*restored; }
  int count() const override { return 0; }
};

// Each path: whether the cards of the last run were read, the steps of the end, and
// how often the open cards were recorded.
TEST(LexaroShell, OpenCardsRecordedAtTheEnd) {
  using TStep = std::function<void(TLexaroShell&)>;
  const TStep close = [](TLexaroShell& s) { s.EndByClose(); };
  const TStep exit = [](TLexaroShell& s) { s.EndByExit(); };
  const TStep session = [](TLexaroShell& s) { s.SaveCardsForSession(); };
  struct TCase {
    std::string name;
    bool restored;
    std::vector<TStep> steps;
    int saved;
    bool ending = true;
  } cases[] = {
      {"close box", true, {close}, 1},
      {"a signal after the close box records once", true, {close, close}, 1},
      {"Exit, then its close", true, {exit, close}, 0},
      {"the session manager alone: the program goes on", true, {session}, 1, false},
      {"the session manager, then the close box", true, {session, close}, 2},
      {"the session manager after Exit", true, {exit, session}, 0},
      {"cards of the last run never read", false, {session, close}, 0},
  };
  for (const TCase& c : cases) {
    int restored = 0, saved = 0;
    TLexaroShell shell;
    shell.State.OpenedWindows = std::make_unique<TCountedCards>(&restored, &saved);
    if (c.restored) shell.RestoreCards();
    for (const TStep& step : c.steps) step(shell);
    EXPECT_EQ(restored, c.restored ? 1 : 0) << c.name;
    EXPECT_EQ(saved, c.saved) << c.name;
    EXPECT_EQ(shell.Ending(), c.ending) << c.name;
  }
}

}  // namespace
