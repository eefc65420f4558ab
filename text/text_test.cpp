/*
 * Unit tests for the text helpers: reference decoding, UTF-8 decoding and repair, code page
 * conversion both ways, HTML escaping and line reading.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "text/codepage.h"
#include "text/html.h"
#include "text/linereader.h"
#include "text/utf8.h"

namespace {

TEST(TextReference, ReadsEntitiesAndNumbersAndLeavesEverythingElse) {
  struct Case {
    const char* html;
    char32_t cp;  // 0: no reference
    size_t len;
  };
  const Case cases[] = {
      {"&amp;x", '&', 5},
      {"&lt;", '<', 4},
      {"&gt;", '>', 4},
      {"&quot;", '"', 6},
      {"&apos;", '\'', 6},
      {"&nbsp;", 0xA0, 6},
      {"&#65;", 'A', 5},
      {"&#x41;", 'A', 6},
      {"&#X1F600;", 0x1F600, 9},
      {"&#x10FFFF;", 0x10FFFF, 10},
      {"&#x110000;", 0, 0},  // past the last code point
      {"&#xD800;", 0, 0},    // a surrogate
      {"&#0;", 0, 0},
      {"&#;", 0, 0},
      {"&#x;", 0, 0},
      {"&#12a;", 0, 0},
      {"&AMP;", 0, 0},
      {"&copy;", 0, 0},
      {"&amp", 0, 0},
      {"&#00000000065;", 0, 0},  // more than ten bytes
      {"& amp;", 0, 0},
  };
  for (const Case& c : cases) {
    size_t len = 0;
    // len starts at 0 because decodeReference writes it only when it finds a reference.
    EXPECT_EQ(text::decodeReference(c.html, 0, &len), c.cp) << c.html;
    EXPECT_EQ(len, c.len) << c.html;
  }
}

TEST(TextUtf8, RepairsStrayLegacyBytesAndKeepsValidSequences) {
  size_t repaired = 0;
  // A valid e acute, a stray windows-1252 euro sign, a byte the code page lacks, a cut
  // sequence at the end.
  EXPECT_EQ(text::repairUtf8("\xC3\xA9\x80\x81\xE2\x82", &repaired),
            "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD\xC3\xA2\xE2\x80\x9A");
  // The cut sequence at the end fails as a whole, so each of its two bytes is repaired on its own,
  // which with the two stray bytes makes 4.
  EXPECT_EQ(repaired, 4u);
  char32_t cp;
  size_t len;
  EXPECT_FALSE(text::decodeUtf8("\xC0\xAF", 0, &cp, &len));      // overlong
  EXPECT_FALSE(text::decodeUtf8("\xED\xA0\x80", 0, &cp, &len));  // surrogate
  ASSERT_TRUE(text::decodeUtf8("\xF0\x9F\x98\x80", 0, &cp, &len));
  EXPECT_EQ(cp, 0x1F600u);
  EXPECT_EQ(len, 4u);
}

TEST(TextCodePage, ConvertsBothWaysAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(text::toUtf8("\xE4\xEE\xEC", "windows-1251"), "\xD0\xB4\xD0\xBE\xD0\xBC");
  EXPECT_THROW(text::toUtf8("a", "no-such-code-page"), std::runtime_error);
  text::CodePage cp("windows-1251");
  // A character windows-1251 has becomes its byte and one it lacks becomes a decimal reference;
  // text() turns that same character into '?' and key() refuses it.
  EXPECT_EQ(cp.body("\xD0\xB4 \xE2\x82\xAC \xE6\x97\xA5"), "\xE4 \x88 &#26085;");
  EXPECT_EQ(cp.text("\xE6\x97\xA5"), "?");
  std::string key;
  EXPECT_FALSE(cp.key("\xE6\x97\xA5", &key));
  // UTF-16 must be refused as an output code page.
  EXPECT_THROW(text::CodePage("UTF-16"), std::runtime_error);
}

TEST(TextHtml, EscapesAndTurnsLineBreaksIntoBreaks) {
  EXPECT_EQ(text::plainToHtml("a<b>&\"c\"\r\nd\re\n"),
            "a&lt;b&gt;&amp;&quot;c&quot;<br>d<br>e<br>");
}

TEST(TextLineReader, NumbersLinesAndDropsTheCrBeforeLf) {
  text::LineReader r("one\r\ntwo\n\nthree");
  std::string_view line;
  std::vector<std::string> lines;
  while (r.next(&line)) lines.emplace_back(line);
  // The empty third line is kept, and a final line without a line feed is still returned.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
  EXPECT_EQ(r.number(), 4u);
  EXPECT_EQ(r.start(), 10u);
}

}  // namespace
