// The card registry's rules with stand-in windows, and the WINDOW sections through
// the built Treeconf and Reader.
#include "lexaro/openedwindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/treeconfdll.h"
#include "client/openeddicts.h"
#include "client/tests/testdicts.h"
#include "testsupport.h"

namespace {

// Records what the registry asks of a window; frees the results it is given.
struct TFakeCard : TCardView {
  // Frees the result it holds when it is refilled or destroyed, and logs fill and destroy with the
  // card's id so tests can check their order.
  TFakeCard(TWinInfo& i, TOpenedDicts* d, std::vector<std::string>* l)
      : info(i), dicts(d), log(l) {}
  ~TFakeCard() override {
    if (result && dicts) dicts->FreeResult(result);
    log->push_back("destroy " + std::to_string(info.Id));
  }
  void FillCard(TResult* r) override {
    if (result && dicts) dicts->FreeResult(result);
    result = r;
    log->push_back("fill " + std::to_string(info.Id) + " " + info.Key);
  }
  void PlaceCard(const TBounds& b) override { bounds = b; }
  // The size stays at the defaults, 401 by 377, so cascaded cards have a known far corner.
  void MoveCard(int left, int top) override {
    bounds = {left, top, left + TOpenedWindows::kDefaultWidth,
              top + TOpenedWindows::kDefaultHeight};
  }
  TBounds CardBounds() const override { return bounds; }
  void ShowCard() override {}
  // Flips the flag on the registry's entry, which is where the registry reads Permanent from.
  void TogglePermanent() override { info.Permanent = !info.Permanent; }

  TWinInfo& info;
  TOpenedDicts* dicts;
  std::vector<std::string>* log;
  TResult* result = nullptr;
  TBounds bounds;
};

class OpenedWindows : public ::testing::Test {
 protected:
  TScreenArea screen{0, 0, 1280, 1024};
  // Stays null in these tests, so fake cards free nothing; WindowSections points it at its reader.
  TOpenedDicts* dicts = nullptr;
  std::vector<std::string> log;
  TOpenedWindows registry{
      [this](TWinInfo& info) { return std::make_unique<TFakeCard>(info, dicts, &log); },
      [this] { return screen; }};

  TWinInfo& open(const std::string& key, bool permanent = false) {
    return registry.OpenCardWindow(key, nullptr, std::nullopt, permanent);
  }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (auto& w : registry.windows) out.push_back(w->Key);
    return out;
  }
};

// Each key reuses the single non-permanent card, so one window serves all three. Its id is 1 and
// its view flags are 1 | 2 | 8 = 11.
TEST_F(OpenedWindows, OneWindowServesKeysInTurn) {
  TWinInfo& a = open("A");
  EXPECT_EQ(&open("B"), &a);
  EXPECT_EQ(&open("C"), &a);
  EXPECT_EQ(keys(), std::vector<std::string>{"C"});
  EXPECT_EQ(a.Id, 1);
  EXPECT_EQ(a.ViewFlags, 11);
}

// B is new because A is permanent. Its corner is 40,40 because the first card took 20,20, and 40 +
// 401 and 40 + 377 give the far corner.
TEST_F(OpenedWindows, PermanentCardKeptAndRefilledForItsKey) {
  TWinInfo& a = open("A", true);
  EXPECT_TRUE(a.Permanent);
  TWinInfo& b = open("B");
  EXPECT_NE(&a, &b);
  EXPECT_EQ(b.Id, 2);
  EXPECT_EQ(b.Bounds(), (TBounds{40, 40, 441, 417}));
  EXPECT_EQ(&open("A"), &a);
  EXPECT_EQ(&open("D"), &b);  // the non-permanent one
  EXPECT_EQ(keys(), (std::vector<std::string>{"D", "A"}));
  // Keys are compared byte for byte.
  EXPECT_EQ(&open("a"), &b);
}

// The second call finds A by its key and toggles it, so permanent switches off.
TEST_F(OpenedWindows, ReopeningPermanentWithPermanentSwitchesItOff) {
  TWinInfo& a = open("A", true);
  open("A", true);
  EXPECT_FALSE(a.Permanent);
}

// Top goes back to 20 after 80, since 100 + 400 > 480. Left reaches 300 at the fifteenth card, and
// the next would be 320, with 320 + 500 > 800, so it becomes 20.
TEST_F(OpenedWindows, CascadeWrapsOnSmallScreen) {
  screen = {0, 0, 800, 480};
  std::vector<std::pair<int, int>> corners;
  for (int i = 0; i < 18; ++i) {
    TWinInfo& w = open("K" + std::to_string(i), true);
    corners.emplace_back(w.Left, w.Top);
    EXPECT_EQ(w.Bounds().Width(), 401);
  }
  EXPECT_EQ(corners[0], std::make_pair(20, 20));
  EXPECT_EQ(corners[3], std::make_pair(80, 80));   // 80 + 400 is not above 480
  EXPECT_EQ(corners[4], std::make_pair(100, 20));  // 100 + 400 is
  // left: 300 + 500 <= 800, 320 + 500 > 800
  EXPECT_EQ(corners[14].first, 300);
  EXPECT_EQ(corners[15].first, 20);
  // A screen that does not start at 0, 0.
  screen = {1000, 100, 1920, 1080};
  TWinInfo& x = open("X", true);
  EXPECT_EQ(x.Left, 1000 + registry.CascadeLeft);
  EXPECT_EQ(x.Top, 100 + registry.CascadeTop);
}

// Touching A moves it to the front and copies its flags 1 | 4 = 5 to the default, so the new card
// C starts with 5. An unknown id 99 leaves C, created last, at the front.
TEST_F(OpenedWindows, TouchMovesToFrontAndHandsOnViewFlags) {
  TWinInfo& a = open("A", true);
  TWinInfo& b = open("B", true);
  EXPECT_EQ(keys(), (std::vector<std::string>{"B", "A"}));
  a.ViewFlags = 1 | 4;
  registry.TouchCard(a.Id);
  EXPECT_EQ(keys(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(registry.DefaultViewFlags, 5);
  EXPECT_EQ(open("C").ViewFlags, 5);
  registry.TouchCard(99);
  EXPECT_EQ(registry.windows.front()->Key, "C");
  (void)b;
}

// Card 1 is purged on the next open, which logs destroy 1, and card 2 is created. Later, card 2
// takes A and becomes permanent, and C and B are new. C is toggled off and B is closed, so B's key
// goes to C, the first non-permanent card left.
TEST_F(OpenedWindows, ClosedCardNeverReused) {
  TWinInfo& a = open("A");
  const int id = a.Id;
  a.Closed = true;
  TWinInfo& again = open("A");
  EXPECT_EQ(again.Id, id + 1);
  EXPECT_EQ(registry.windows.size(), 1u);
  EXPECT_EQ(log.front(), "fill 1 A");
  EXPECT_NE(std::find(log.begin(), log.end(), "destroy 1"), log.end());
  // With other cards open, the most recently used card that is not permanent takes
  // the closed card's key.
  open("A", true);
  TWinInfo& c = open("C", true);
  TWinInfo& b = open("B");
  c.form->TogglePermanent();
  EXPECT_EQ(keys(), (std::vector<std::string>{"B", "C", "A"}));
  b.Closed = true;
  EXPECT_EQ(&open("B"), &c);
  EXPECT_EQ(keys(), (std::vector<std::string>{"B", "A"}));
}

// Given bounds skip the cascade, so CascadeLeft stays 0; with FitBounds unset the bounds are used
// as they are.
TEST_F(OpenedWindows, BoundsGivenAreKept) {
  TWinInfo& w = registry.OpenCardWindow("A", nullptr, TBounds{5, 6, 305, 406}, false);
  EXPECT_EQ(w.Bounds(), (TBounds{5, 6, 305, 406}));
  EXPECT_EQ(registry.CascadeLeft, 0);
}

// WINDOW sections: written most recently used first, read back as permanent cards
// at their bounds; keys no dictionary holds are skipped; all sections go.
class WindowSections : public OpenedWindows {
 protected:
  // Loads the libraries, writes a dictionary with three keys, and sets dicts so the fake cards
  // free their results through reader.
  void SetUp() override {
    ASSERT_EQ(conf.Load("Treeconf.dll"), 1);
    conf.Handle = conf.AddIni();
    ASSERT_NE(conf.Handle, 0);
    ASSERT_EQ(reader.Open("Reader.dll", "Keyscan.dll"), 1);
    testdicts::write(dir / "d.idx", testdicts::simple("D", {"alpha", "beta", "gamma"}));
    reader.OpenDict((dir / "d.idx").c_str(), 1);
    dicts = &reader;
  }
  // The reader, a member of this class, is destroyed before the base's registry, so the cards are
  // dropped here while it still exists to free their results.
  void TearDown() override { registry.windows.clear(); }
  testsupport::TempDir dir;
  TTreeconfDll conf;
  TOpenedDicts reader;
};

// After the toggle and the touch the order is alpha, gamma, beta. Gamma's cascade corner is 20,20,
// giving a bottom of 20 + 377; only beta is still permanent.
TEST_F(WindowSections, SaveThenRestore) {
  TWinInfo& a =
      registry.OpenCardWindow("alpha", reader.Read("alpha"), TBounds{10, 20, 410, 320}, true);
  registry.OpenCardWindow("beta", reader.Read("beta"), TBounds{30, 40, 330, 340}, true);
  registry.OpenCardWindow("gamma", reader.Read("gamma"), std::nullopt, true);
  a.form->TogglePermanent();
  registry.TouchCard(a.Id);
  registry.SaveWindows(conf);
  ASSERT_EQ(conf.SectionCountSub("WINDOW"), 3);
  EXPECT_STREQ(conf.GetStrSubSection("WINDOW", "Key", 0), "alpha");
  EXPECT_EQ(conf.GetIntSubSection("WINDOW", "Permanent", 0), 0);
  EXPECT_EQ(conf.GetIntSubSection("WINDOW", "Right", 0), 410);
  EXPECT_STREQ(conf.GetStrSubSection("WINDOW", "Key", 1), "gamma");
  EXPECT_EQ(conf.GetIntSubSection("WINDOW", "Left", 1), 20);
  EXPECT_EQ(conf.GetIntSubSection("WINDOW", "Bottom", 1), 20 + 377);
  EXPECT_STREQ(conf.GetStrSubSection("WINDOW", "Key", 2), "beta");
  EXPECT_EQ(conf.GetIntSubSection("WINDOW", "Permanent", 2), 1);

  // A key gone from the dictionaries, and a key twice.
  const int gone = conf.AddSection("WINDOW");
  conf.SetStrSubSection("WINDOW", "Key", "omega", gone);
  const int twice = conf.AddSection("WINDOW");
  conf.SetStrSubSection("WINDOW", "Key", "beta", twice);

  // The sections read are alpha, gamma, beta, omega and beta. Each of the first three makes a new
  // permanent card at the front; omega is not in the dictionary and is skipped; the second beta
  // finds beta's card and switches it off.
  TOpenedWindows next{
      [this](TWinInfo& info) { return std::make_unique<TFakeCard>(info, dicts, &log); },
      [this] { return screen; }};
  next.RestoreWindows(conf, reader);
  EXPECT_EQ(conf.SectionCountSub("WINDOW"), 0);
  ASSERT_EQ(next.windows.size(), 3u);
  std::vector<std::string> restored;
  for (auto& w : next.windows) restored.push_back(w->Key + (w->Permanent ? "+" : "-"));
  // Each new card goes to the front; beta's second section switched it off again.
  EXPECT_EQ(restored, (std::vector<std::string>{"beta-", "gamma+", "alpha+"}));
  EXPECT_EQ(next.windows.back()->Bounds(), (TBounds{10, 20, 410, 320}));
  next.windows.clear();
}

}  // namespace
