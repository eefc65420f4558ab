/*
 * Unit tests for two groups of hint helpers: recordpage, which builds the HTML page for a
 * dictionary record and writes it to a temporary file, and placement, which positions, snaps,
 * restores and lays out the hint window. The record-page tests pin the exact page bytes (Windows
 * line ends, the key escaped in the title) and check the written file's name prefix, permissions,
 * uniqueness, failure text and removal. Each placement test runs a table of inputs against a fixed
 * desktop or available area and prints the failing input.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/recordpage.h"
#include "glancer/placement.h"

namespace fs = std::filesystem;

// The hint's record page: client/recordpage in Glancer's form.
namespace {
// Fixes the line-end mode to crlf, so every expected page here uses Windows line ends.
std::string page(std::string_view key, std::string_view text, std::string_view dir) {
  return recordpage::page(key, text, dir, recordpage::TLineEnds::crlf);
}
}  // namespace

TEST(HintPage, FivePartsWithWindowsLineEndsAndTheKeyEscaped) {
  // The length 10 is given so the embedded NUL and the 'z' after it are kept; a C-string
  // constructor would stop at the NUL.
  const std::string text("a\nb<i>\r\n\0z", 10);
  const std::string expected =
      std::string(
          "<html><head><title>R&amp;D &lt;x&gt;</title>\r\n"
          "<link type=\"text/css\" rel=\"stylesheet\" href=\"/opt/l/record.css\"/>\r\n"
          "</head><body>\r\n") +
      std::string("a\r\nb<i>\r\r\n\0z", 12) + "\r\n</body></html>";
  // The key is escaped only in the title, while the body keeps its markup. A lone \n becomes \r\n
  // and an existing \r\n becomes \r\r\n, so the 10-byte text grows to 12 bytes with the NUL passed
  // through.
  EXPECT_EQ(page("R&D <x>", text, "/opt/l/"), expected);
}

TEST(HintPage, FileIsPrivateAndHoldsThePage) {
  // A directory named after this process's pid keeps concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("hintpage-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const auto crlf = recordpage::TLineEnds::crlf;
  platform::THeldTempFile f = recordpage::write(dir.string() + "/", "key", "text", "/p/", crlf);
  const std::string path = f.Path;
  ASSERT_FALSE(path.empty());
  // rfind with position 0 only matches at the start, so this checks that the file name begins with
  // "vlr".
  EXPECT_EQ(fs::path(path).filename().string().rfind("vlr", 0), 0u);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Masking to the permission bits, 0600 means only the owner can read and write.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), page("key", "text", "/p/"));
  platform::THeldTempFile other = recordpage::write(dir.string() + "/", "key", "text", "/p/", crlf);
  // A second write with identical arguments must still get its own file.
  EXPECT_NE(other.Path, path);
  const std::string missing = (dir / "missing").string() + "/";
  // A directory that does not exist gives an empty Path with the error kept, and failureText joins
  // the directory and the system's message for that error.
  platform::THeldTempFile none = recordpage::write(missing, "k", "t", "/p/", crlf);
  EXPECT_TRUE(none.Path.empty());
  EXPECT_EQ(recordpage::failureText(missing, none.Error),
            "Unable to write a record file in " + missing + ": No such file or directory");
  platform::releaseHeldTempFile(f);
  platform::releaseHeldTempFile(other);
  // Releasing the held file removes it from disk.
  EXPECT_FALSE(fs::exists(path));
  fs::remove_all(dir);
}

TEST(Placement, AtTheCursorKeptOnTheDesktop) {
  const QSize desk(1000, 800), win(345, 274);
  struct Case {
    QPoint cursor;
    QPoint expected;
  };
  // Expected positions are the cursor moved 25 left and 8 up, then kept inside the desktop: x at
  // most 1000-345=655 and y at most 800-274=526, both at least 0. For example, cursor x 990 gives
  // 965, which is pulled back to 655.
  const Case cases[] = {
      {{500, 400}, {475, 392}},  // 25 left of the cursor, 8 above
      {{10, 3}, {0, 0}},         // left and top edges
      {{990, 400}, {655, 392}},  // 10 pixels from the right edge: right edge on the desktop's
      {{500, 790}, {475, 526}},  // bottom edge
      {{999, 799}, {655, 526}},  // both
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placement::atCursor(c.cursor, win, desk), c.expected)
        << c.cursor.x() << "," << c.cursor.y();
  }
  // Larger than the desktop: the left and top clamps come first.
  EXPECT_EQ(placement::atCursor({50, 50}, {1200, 900}, desk), QPoint(-200, -100));
}

TEST(Placement, SnapsWithinNinePixelsOfAnEdge) {
  struct Case {
    int pos, expected;
  };
  // A 345-pixel window on a 1000-pixel desktop: its far edge meets the desktop's at 655.
  const Case cases[] = {{9, 0},     {-9, 0},    {10, 10},   {-10, -10}, {0, 0},
                        {646, 655}, {664, 655}, {645, 645}, {665, 665}, {300, 300}};
  // Snapping targets are 0 and 1000-345=655. 646 is 9 short of 655 and snaps, while 645 is 10
  // short and stays.
  for (const Case& c : cases) EXPECT_EQ(placement::snap(c.pos, 345, 1000), c.expected) << c.pos;
}

TEST(Placement, StoredRectangleKeptOnTheDesktop) {
  const QSize desk(1000, 800);
  constexpr int m = 16777215;
  // A rectangle that cannot be used is replaced by the default 345x274 size centred on the
  // desktop, at ((1000-345)/2, (800-274)/2) = (327, 263).
  const QRect centred((1000 - 345) / 2, (800 - 274) / 2, 345, 274);
  EXPECT_EQ(placement::keepOnDesktop(QRect(m, m, m, m), desk), centred);  // no Glancer.ini
  EXPECT_EQ(placement::keepOnDesktop(QRect(10, m, 300, 200), desk), centred);
  EXPECT_EQ(placement::keepOnDesktop(QRect(10, 20, 300, 200), desk), QRect(10, 20, 300, 200));
  // A usable size is kept and the rectangle moved back inside: x 900 becomes 1000-300=700 and y
  // -50 becomes 0.
  EXPECT_EQ(placement::keepOnDesktop(QRect(900, -50, 300, 200), desk), QRect(700, 0, 300, 200));
  EXPECT_EQ(placement::keepOnDesktop(QRect(0, 0, 50, 50), desk), centred);  // below the minimum
  EXPECT_EQ(placement::keepOnDesktop(QRect(0, 0, 2000, 300), desk),
            centred);  // wider than the desktop
}

TEST(Placement, StoredBoundsFittedToTheAvailableArea) {
  const QRect area(100, 24, 900, 776);  // a panel above, another screen's strip left
  // With an available area, results are measured from its origin (100,24), so the stored (0,0)
  // becomes (100,24), and x big is clamped to 100+900-300=700.
  const QRect centred(100 + (900 - 345) / 2, 24 + (776 - 274) / 2, 345, 274);
  const int m = 16777215, big = 2147483647;
  struct Case {
    placement::TBounds stored;
    QRect expected;
  };
  const Case cases[] = {
      {{m, m, m, m}, centred},
      {{big, big, m, m}, centred},
      {{big, -big, 300, 200}, QRect(700, 24, 300, 200)},
      {{0, 0, 300, 200}, QRect(100, 24, 300, 200)},
      {{150, 30, 300, 200}, QRect(150, 30, 300, 200)},
      {{0, 0, 300, 800}, centred},  // taller than the area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(placement::keepOnDesktop(c.stored, area), c.expected)
        << c.stored.Left << "," << c.stored.Top << " " << c.stored.Width << "x" << c.stored.Height;
  }
}

TEST(Placement, CursorOutsideOnlyPastTheEdges) {
  const QSize win(345, 274);
  struct Case {
    QPoint cursor;
    bool outside;
  };
  // Both edges count as inside, so (0,0) and (345,274) are not outside, while one pixel past any
  // edge is.
  const Case cases[] = {{{0, 0}, false},    {{345, 274}, false}, {{-1, 10}, true},
                        {{10, -1}, true},   {{346, 10}, true},   {{10, 275}, true},
                        {{172, 137}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(placement::outside(c.cursor, win), c.outside) << c.cursor.x() << "," << c.cursor.y();
  }
}

TEST(Placement, HintLayoutLeavesTheFooterToStayMode) {
  const placement::THintLayout hidden = placement::hintLayout({345, 274}, false, 16);
  const placement::THintLayout stay = placement::hintLayout({345, 274}, true, 16);
  // The 1-pixel frame leaves 343 of the 345 width, and the 18-pixel header starts at y 1, so the
  // text starts at 19.
  EXPECT_EQ(hidden.Header, QRect(1, 1, 343, 18));
  EXPECT_EQ(hidden.HideLeft, 343 - 17);
  EXPECT_EQ(hidden.DictLabel, QRect(74, 0, 343 - 17 - 74, 17));
  EXPECT_EQ(hidden.Text, QRect(1, 19, 343, 274 - 1 - 19));     // down to the frame
  EXPECT_EQ(stay.Text, QRect(1, 19, 343, 274 - 1 - 19 - 19));  // down to the footer
  // In stay mode, a 19-pixel footer sits at 274-1-19=254, and the text stops above it.
  EXPECT_EQ(stay.Footer, QRect(1, 254, 343, 19));
  EXPECT_EQ(stay.Grip, QRect(343 - 16, 1, 16, 16));
  // Five rows above the footer, or as many as the text panel leaves room for.
  EXPECT_EQ(stay.List, QRect(1, 254 - 84, 343 - 16, 84));
  const placement::THintLayout small = placement::hintLayout({180, 100}, true, 16);
  // At 100 high, the footer starts at 100-1-19=80, so the list is cut to the 61 pixels between y
  // 19 and 80.
  EXPECT_EQ(small.List, QRect(1, 19, 178 - 16, 80 - 19));
  // A narrow window never gives the label or the line a negative width.
  const placement::THintLayout narrow = placement::hintLayout({60, 100}, true, 16);
  EXPECT_EQ(narrow.DictLabel.width(), 0);
  EXPECT_EQ(narrow.Edit.width(), 24);
}
