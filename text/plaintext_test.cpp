/*
 * Checks appendPlainText against small HTML samples with a "> " indent: collapsed white space,
 * line-ending tags, references, skipped script, style and comments, and a stray '<' or '&' kept as
 * text.
 */
#include "text/plaintext.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PlainText, FromRecordHtml) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"", ""},
      {"   \n\t ", ""},
      {"plain words", "> plain words\n"},
      {"<b>bold</b>  and\n\n<i>italic</i>", "> bold and italic\n"},
      {"one<br>two<BR/>three", "> one\n> two\n> three\n"},
      {"<p>first</p><p>second</p>", "> first\n> second\n"},
      {"<div><div>nested</div></div><p></p>end", "> nested\n> end\n"},
      {"a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos;", "> a <b> & \"c\" 'd'\n"},
      {"x&nbsp;y &#65;&#x42;&#x430; &#1103;", "> x y AB\xD0\xB0 \xD1\x8F\n"},
      {"AT&T &unknown; &#xZZ; &#0; &", "> AT&T &unknown; &#xZZ; &#0; &\n"},
      {"<script>var a = '<p>';</script>text<style>p{}</style>", "> text\n"},
      {"<!-- <p>hidden</p> -->shown", "> shown\n"},
      {"a < b and c", "> a < b and c\n"},
      {"unclosed <b", "> unclosed <b\n"},
      {"<ul><li>one</li><li>two</li></ul>", "> one\n> two\n"},
      {"<span title=\"a>b\" x='<p>'>t</span>", "> t\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    int lines = text::appendPlainText(out, c.html, "> ");
    EXPECT_EQ(out, c.text) << c.html;
    // Every written line ends in a line feed, so the returned count must equal the line feeds in
    // the output.
    EXPECT_EQ(lines, static_cast<int>(std::count(out.begin(), out.end(), '\n'))) << c.html;
  }
}

TEST(PlainText, AppendsWithoutTouchingWhatIsThere) {
  std::string out = "kept\n";
  // Text already in the string stays in front of the new line.
  text::appendPlainText(out, "<p>x</p>", "  ");
  EXPECT_EQ(out, "kept\n  x\n");
}

}  // namespace
