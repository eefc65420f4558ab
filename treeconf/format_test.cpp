// The file format: what the reader makes of small byte-exact files, and the exact
// bytes the writer puts out.
#include <cctype>
#include <functional>
#include <string>

#include "treeconf/test_api.h"

namespace treeconf_test {
namespace {

using namespace std::string_literals;

// One load-then-save case. The label also becomes the gtest case name through caseName, so two
// labels must not map to the same name once their other bytes turn into underscores.
struct Rewrite {
  const char* what;
  std::string file;     // as read
  std::string written;  // what saving the tree read from it writes
};

// Each file is loaded and saved again: the bytes written show the tree that was read.
const Rewrite kRewrites[] = {
    {"empty file", "", ""},
    {"no header at all", "x=1\r\nplain text\r\n", ""},
    {"text before the first header is skipped", "; note\r\nx=1\r\n[A]\r\ny=2\r\n",
     "[A]\r\ny=2\r\n\r\n"},
    {"a bracket in mid-line starts the first header", "top [A]\r\nx=1\r\n", "[A]\r\nx=1\r\n\r\n"},
    {"header text after the bracket is ignored", "[DICT SET] more = text\r\nName=v\r\n",
     "[DICT SET]\r\nName=v\r\n\r\n"},
    {"header without closing bracket at the end", "[A", "[A]\r\n\r\n"},
    {"header name holds everything up to the bracket", "[a=b\r\nc]\r\n", "[a=b\r\nc]\r\n\r\n"},
    {"empty names", "[]\r\n=v\r\n", "[]\r\n=v\r\n\r\n"},
    {"empty lines are skipped", "[A]\r\n\r\n\r\nx=1\r\n\r\n", "[A]\r\nx=1\r\n\r\n"},
    {"a name without '=' has no value", "[A]\r\nbare\r\n;comment\r\n",
     "[A]\r\nbare\r\n;comment\r\n\r\n"},
    {"'=' with nothing after it gives no value", "[A]\r\nempty=\r\n", "[A]\r\nempty\r\n\r\n"},
    {"the last line needs no line end", "[A]\r\nlast=v", "[A]\r\nlast=v\r\n\r\n"},
    {"a bare LF ends a line too", "[A]\nx=1\ny\n", "[A]\r\nx=1\r\ny\r\n\r\n"},
    {"a lone CR is an ordinary byte", "[A]\r\nx=a\rb\r\n", "[A]\r\nx=a\rb\r\n\r\n"},
    {"CR CR LF keeps one CR", "[A]\r\nx=a\r\r\n", "[A]\r\nx=a\r\r\n\r\n"},
    {"0x1A ends the file", "[A]\r\nx=1\x1A\r\n[B]\r\ny=2\r\n", "[A]\r\nx=1\r\n\r\n"},
    {"repeated sections are written together", "[A]\r\na=1\r\n[B]\r\nb=1\r\n[A]\r\na=2\r\n",
     "[A]\r\na=1\r\n\r\n[A]\r\na=2\r\n\r\n[B]\r\nb=1\r\n\r\n"},
    {"repeated items are written together", "[S]\r\nx=1\r\ny=2\r\nx=3\r\n",
     "[S]\r\nx=1\r\nx=3\r\ny=2\r\n\r\n"},
    {"a line starting with '[' ends the section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
     "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n"},
    {"a header never closed takes the rest of the file", "[A]\r\nx=1\r\n[B\r\ny=2\r\n",
     "[A]\r\nx=1\r\n\r\n[B\r\ny=2\r\n]\r\n\r\n"},
    {"data item written back in the same form", "[S]\r\n@d=3 a\r\nb\r\nnext=1\r\n",
     "[S]\r\n@d=3 a\r\nb\r\nnext=1\r\n\r\n"},
    {"hexadecimal count", "[S]\r\n@d=0x3 abc\r\n", "[S]\r\n@d=3 abc\r\n\r\n"},
    {"upper-case hexadecimal count", "[S]\r\n@d=0XA 0123456789\r\n",
     "[S]\r\n@d=10 0123456789\r\n\r\n"},
    {"octal count", "[S]\r\n@d=010 abcdefgh\r\n", "[S]\r\n@d=8 abcdefgh\r\n\r\n"},
    {"signed count", "[S]\r\n@d=+2 ab\r\n", "[S]\r\n@d=2 ab\r\n\r\n"},
    {"white space and line ends before the count", "[S]\r\n@d=\r\n \t2 ab\r\n",
     "[S]\r\n@d=2 ab\r\n\r\n"},
    {"zero count", "[S]\r\n@d=0 \r\nx=1\r\n", "[S]\r\n@d\r\nx=1\r\n\r\n"},
    {"negative count", "[S]\r\n@d=-4 \r\nx=1\r\n", "[S]\r\n@d\r\nx=1\r\n\r\n"},
    {"the byte after the value is consumed whatever it is", "[S]\r\n@d=2 abcx=1\r\n",
     "[S]\r\n@d=2 ab\r\nx=1\r\n\r\n"},
    {"count beyond the end takes what is there", "[S]\r\n@d=100 abc", "[S]\r\n@d=3 abc\r\n\r\n"},
    {"nothing after '=' of a data item", "[S]\r\n@d=", "[S]\r\n@d\r\n\r\n"},
    {"count without a digit skips the rest of its line", "[S]\r\n@d=x9 junk\r\nnext=1\r\n",
     "[S]\r\n@d\r\nnext=1\r\n\r\n"},
    {"sign without a digit", "[S]\r\n@d=-\r\nnext=1\r\n", "[S]\r\n@d\r\nnext=1\r\n\r\n"},
    {"at most 15 characters of count", "[S]\r\n@d=0000000000000003 abc\r\n",
     "[S]\r\n@d\r\nabc\r\n\r\n"},
    {"data bytes may hold NUL, '[' and '='", "[S]\r\n@d=5 \0[=\r\nz\r\n"s,
     "[S]\r\n@d=5 \0[=\r\nz\r\n\r\n"s},
    {"a '@' later in the name is ordinary", "[S]\r\nx@=3 abc\r\n", "[S]\r\nx@=3 abc\r\n\r\n"},
    {"text value keeps bytes after a NUL in memory, not on disk", "[S]\r\nx=a\0b\r\n"s,
     "[S]\r\nx=a\r\n\r\n"},
};

// Joins the fixture, which opens the library and creates tree h, with the parameter interface, so
// each Rewrite entry runs in a fresh fixture of its own.
class RewriteTest : public TreeconfTest, public ::testing::WithParamInterface<Rewrite> {};

// The saved bytes are compared exactly. The label is streamed so that a failure names its case.
TEST_P(RewriteTest, ReadThenWritten) {
  load(GetParam().file);
  EXPECT_EQ(saved(), GetParam().written) << GetParam().what;
}

// Turns each byte that is not a letter or digit into '_': "empty file" gives "empty_file", and
// "'=' with nothing after it gives no value" starts with three underscores.
std::string caseName(const ::testing::TestParamInfo<Rewrite>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) {
    // The cast keeps bytes above 0x7F from reaching isalnum as negative values, which it does not
    // accept.
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

// ValuesIn walks kRewrites in order and makes one test per entry.
INSTANTIATE_TEST_SUITE_P(Files, RewriteTest, ::testing::ValuesIn(kRewrites), caseName);

TEST_F(TreeconfTest, NamesAndValuesKeepEveryByte) {
  // Nothing is trimmed or case-folded. Spaces around "Key " and " word " stay, and "a=b=c" splits
  // only at its first '='.
  load("[DICT SET]\r\nKey = word \r\na=b=c\r\n\tTab\t=\xC0\xFF\r\n");
  EXPECT_EQ(api.tconf_id_SectionExists(h, "DICT SET"), 1);
  EXPECT_EQ(api.tconf_id_GetNameAt(h, "DICT SET", 0), std::string("Key "));
  // A text value read from a file carries a NUL that counts in its size: " word " is 6 bytes, so
  // the size is 7.
  EXPECT_EQ(value("DICT SET", "Key "), " word \0"s);
  EXPECT_EQ(api.tconf_id_GetDataSize(h, "DICT SET", "Key "), 7);
  EXPECT_EQ(value("DICT SET", "a"), "b=c\0"s);
  EXPECT_EQ(value("DICT SET", "\tTab\t"), "\xC0\xFF\0"s);
  // Without the trailing space the name no longer matches, and section names are compared
  // case-sensitively.
  EXPECT_EQ(api.tconf_id_ItemExists(h, "DICT SET", "Key"), 0);
  EXPECT_EQ(api.tconf_id_ItemExists(h, "dict set", "a"), 0);
}

TEST_F(TreeconfTest, DataValueIsCountedWithoutNul) {
  // "@hex=0x2 " takes the two bytes after the space, both of them LF after CR LF translation, so
  // those lines never become items.
  load("[S]\r\n@d=3 a\r\nb\r\n@hex=0x2 \r\n\r\n");
  // Counted data gains no NUL: 'a', the translated LF and 'b' make 3 bytes.
  EXPECT_EQ(value("S", "@d"), "a\nb");
  EXPECT_EQ(api.tconf_id_GetDataSize(h, "S", "@d"), 3);
  // A CR LF inside counted bytes is one LF.
  EXPECT_EQ(value("S", "@hex"), "\n\n");
  // Only @d and @hex: the lines consumed as data add no empty-name items.
  EXPECT_EQ(api.tconf_id_ItemCount(h, "S"), 2);
}

TEST_F(TreeconfTest, ItemsWithoutValue) {
  // Three spellings of no value: no '=', nothing after '=', and a count of 0.
  load("[S]\r\nbare\r\nempty=\r\n@zero=0 \r\n");
  for (const char* name : {"bare", "empty", "@zero"}) {
    EXPECT_EQ(api.tconf_id_ItemExists(h, "S", name), 1) << name;
    EXPECT_EQ(api.tconf_id_GetStr(h, "S", name), nullptr) << name;
    EXPECT_EQ(api.tconf_id_GetDataSize(h, "S", name), 0) << name;
    // Each of them exists but reads as a null string, size 0 and integer 0.
    EXPECT_EQ(api.tconf_id_GetInt(h, "S", name), 0) << name;
  }
}

TEST_F(TreeconfTest, RepeatedNamesAreOccurrencesInFileOrder) {
  // D occurs three times with X between. SectionCount counts distinct names (2), and
  // SectionCountSub counts the occurrences of D (3).
  load("[D]\r\nf=0\r\n[X]\r\n[D]\r\nf=1\r\nf=1b\r\n[D]\r\nf=2\r\n");
  EXPECT_EQ(api.tconf_id_SectionCount(h), 2);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "D"), 3);
  for (int n = 0; n < 3; ++n) {
    // Occurrence n of D holds f=n as its first f, so the f=1b in occurrence 1 is not the one read
    // here.
    EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "D", "f", n), std::to_string(n).c_str());
  }
  EXPECT_EQ(api.tconf_id_ItemCountSub(h, "D", "f"), 1);
  // Written together and read back, the occurrences keep their numbers.
  std::string first = saved();
  // The saved file groups the three D's together before X, yet they must keep their order.
  load(first);
  EXPECT_EQ(api.tconf_id_SectionCountSub(h, "D"), 3);
  EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "D", "f", 1), "1");
  EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "D", "f", 2), "2");
  // The grouped form is stable: a second save gives the same bytes.
  EXPECT_EQ(saved(), first);
}

// The writer, on trees built through the exports.
TEST_F(TreeconfTest, WritesEveryKindOfItem) {
  api.tconf_id_SetStr(h, "SYSTEM", "WorkDir", "/home/u");
  // The integer is stored and written as text.
  api.tconf_id_SetInt(h, "SYSTEM", "Size", -305);
  // A null value with size 0 is written as the bare name.
  api.tconf_id_AddData(h, "SYSTEM", "Bare", nullptr, 0);
  // Under a '@' name even a text value is written counted, NUL included: "abc" plus its NUL is 4
  // bytes.
  api.tconf_id_SetStr(h, "SYSTEM", "@Text", "abc");
  // The LF goes out as CR LF while the count stays the in-memory size of 4.
  api.tconf_id_SetData(h, "SYSTEM", "@Bin", "x\ny\0", 4);
  // Data under a plain name is written as text; with no NUL in it, all 6 bytes go out.
  api.tconf_id_SetData(h, "SYSTEM", "Raw", "no nul", 6);
  // Plain-name data stops at its first NUL, so only "a" is written and the LF after the NUL never
  // reaches the file.
  api.tconf_id_SetData(h, "SYSTEM", "Cut", "a\0b\n", 4);
  // An empty section still writes its header and the blank line.
  api.tconf_id_AddSection(h, "EMPTY");
  EXPECT_EQ(saved(),
            "[SYSTEM]\r\nWorkDir=/home/u\r\nSize=-305\r\nBare\r\n@Text=4 abc\0\r\n"
            "@Bin=4 x\r\ny\0\r\nRaw=no nul\r\nCut=a\r\n\r\n[EMPTY]\r\n\r\n"s);
}

// Names and values that would read back otherwise never enter the tree, by any edit.
TEST_F(TreeconfTest, EditsRefuseWhatTheFileCannotHold) {
  load("[S]\r\nk=v\r\n[Next]\r\nx=1\r\n");
  // The reference bytes: after all the refusals the file must match them, so no edit left a
  // partial change such as a newly created section.
  const std::string before = saved();
  // Each edit should return 0. Together they cover 0x1A in values and names, LF in text values
  // (including data under a plain name, which is written as text), '=', LF or a leading '[' in
  // item names, and ']', LF or 0x1A in section names, through the Set, Add, SubItem and SubSection
  // forms.
  const std::function<int()> refused[] = {
      [&] { return api.tconf_id_SetStr(h, "S", "k", "cut\x1A here"); },
      [&] { return api.tconf_id_SetData(h, "S", "@d", "a\x1A", 2); },
      [&] { return api.tconf_id_SetStr(h, "S", "k", "two\nlines"); },
      [&] { return api.tconf_id_SetData(h, "S", "k", "no nul\n", 7); },
      [&] { return api.tconf_id_AddStr(h, "S", "k", "a\nb"); },
      [&] { return api.tconf_id_SetStrSubItem(h, "S", "k", "a\nb", 1); },
      [&] { return api.tconf_id_SetStrSubSection(h, "S", "k", "a\nb", 0); },
      [&] { return api.tconf_id_SetStr(h, "S", "a=b", "v"); },
      [&] { return api.tconf_id_SetStr(h, "S", "a\nb", "v"); },
      [&] { return api.tconf_id_SetStr(h, "S", "[x", "v"); },
      [&] { return api.tconf_id_AddData(h, "S", "[x", nullptr, 0); },
      [&] { return api.tconf_id_SetInt(h, "S", "a\x1A", 1); },
      [&] { return api.tconf_id_AddSection(h, "a]b"); },
      [&] { return api.tconf_id_AddSection(h, "a\nb"); },
      [&] { return api.tconf_id_AddSection(h, "\x1A"); },
      [&] { return api.tconf_id_SetStr(h, "new]", "k", "v"); },
      [&] { return api.tconf_id_SetIntSubSection(h, "new\n", "k", 1, 0); },
      [&] { return api.tconf_id_SetDataSubItem(h, "new\x1A", "k", "v", 1, 0); },
  };
  int index = 0;
  for (const auto& edit : refused) EXPECT_EQ(edit(), 0) << index++;
  EXPECT_EQ(saved(), before);

  // What the format does hold is still taken: an LF in counted data, ']' and '=' in
  // places where they are plain bytes, a '[' inside an item name.
  EXPECT_EQ(api.tconf_id_SetData(h, "S", "@d", "a\nb", 3), 1);
  // '[' past the first byte of an item name, and ']' or '=' inside a text value, are plain bytes,
  // because the reader splits an item line only at its first '='.
  EXPECT_EQ(api.tconf_id_SetStr(h, "S", "a[b", "x]=y"), 1);
  // Only ']' ends a section name, so '=' and '[' are allowed in it.
  EXPECT_EQ(api.tconf_id_SetStr(h, "a=[b", "k", "v"), 1);
  std::string file = saved();
  load(file);
  EXPECT_EQ(value("S", "@d"), "a\nb");
  // After the reload the text value has its NUL again, while the counted data did not gain one.
  EXPECT_EQ(value("S", "a[b"), "x]=y\0"s);
  EXPECT_EQ(api.tconf_id_SectionExists(h, "a=[b"), 1);
  EXPECT_EQ(saved(), file);
}

// With no sections the writer puts out no bytes at all, not even a blank line.
TEST_F(TreeconfTest, EmptyTreeWritesNothing) { EXPECT_EQ(saved(), ""); }

TEST_F(TreeconfTest, EveryByteValueSurvivesInData) {
  std::string bytes;
  // Covers every byte value except 0x1A, which would end the data on reading.
  for (int c = 0; c < 256; ++c) {
    if (c != 0x1A) bytes.push_back(static_cast<char>(c));
  }
  // On disk "\r\n" becomes CR CR LF, and reading turns it back into CR LF. The count is the
  // in-memory size, so every pair must come back exactly.
  bytes += "\r\n\r\r\n\n";
  ASSERT_EQ(api.tconf_id_SetData(h, "S", "@all", bytes.data(), static_cast<int>(bytes.size())), 1);
  std::string file = saved();
  load(file);
  EXPECT_EQ(value("S", "@all"), bytes);
  EXPECT_EQ(saved(), file);
}

TEST_F(TreeconfTest, EveryByteValueSurvivesInTextExceptDelimiters) {
  std::string text;
  // Starts at 1 because c_str ends the value at a NUL. LF and 0x1A are the only other bytes a text
  // value cannot hold.
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != 0x1A) text.push_back(static_cast<char>(c));
  }
  ASSERT_EQ(api.tconf_id_SetStr(h, "S", "t", text.c_str()), 1);
  load(saved());
  // The loaded text value gains one NUL at its end.
  EXPECT_EQ(value("S", "t"), text + '\0');
}

}  // namespace
}  // namespace treeconf_test
