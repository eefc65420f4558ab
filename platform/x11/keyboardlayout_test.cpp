// Keyboard layouts on a real X server (Xvfb, which starts with the "us" layout; the
// test adds a Russian group with setxkbmap), and what the calls do without one.
#include "platform/x11/keyboardlayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(KeyboardLayout, NamesFromTheSymbolsLine) {
  const struct {
    const char* symbols;
    Names layouts;
  } cases[] = {
      {"pc+us+inet(evdev)", {"us"}},
      {"pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)", {"us", "ru"}},
      {"pc+de(nodeadkeys)+ru(phonetic):2+inet(evdev)", {"de", "ru"}},
      {"pc+ru:2+us:1", {"us", "ru"}},
      {"pc+us+ru:2+de:3+fr:4+ua:5", {"us", "ru", "de", "fr"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::x11::layoutsFromSymbols(c.symbols), c.layouts) << c.symbols;
  }
}

TEST(KeyboardLayout, OnTheDisplay) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_EQ(std::system("setxkbmap -layout us"), 0);
  EXPECT_EQ(platform::x11::keyboardLayoutNames(), Names{"us"});
  EXPECT_EQ(platform::x11::currentKeyboardLayout(), "us");
  EXPECT_TRUE(platform::x11::activateKeyboardLayout("us"));
  EXPECT_FALSE(platform::x11::activateKeyboardLayout("ru"));
  EXPECT_FALSE(platform::x11::activateKeyboardLayout(""));
  EXPECT_EQ(platform::x11::currentKeyboardLayout(), "us");

  // A second group, as a user with two layouts has.
  ASSERT_EQ(std::system("setxkbmap -layout us,ru"), 0);
  EXPECT_EQ(platform::x11::keyboardLayoutNames(), (Names{"us", "ru"}));
  EXPECT_TRUE(platform::x11::activateKeyboardLayout("ru"));
  EXPECT_EQ(platform::x11::currentKeyboardLayout(), "ru");
  EXPECT_FALSE(platform::x11::activateKeyboardLayout("de"));
  EXPECT_EQ(platform::x11::currentKeyboardLayout(), "ru");
  EXPECT_TRUE(platform::x11::activateKeyboardLayout("us"));
  EXPECT_EQ(platform::x11::currentKeyboardLayout(), "us");
}

TEST(KeyboardLayout, WithoutADisplay) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  const Names names = platform::x11::keyboardLayoutNames();
  const std::string current = platform::x11::currentKeyboardLayout();
  const bool activated = platform::x11::activateKeyboardLayout("us");
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(current.empty());
  EXPECT_FALSE(activated);
}

}  // namespace
