/*
 * Checks a card's page byte for byte, the escaping of its title, the private temporary file a
 * record is written to, the Save all cards page, the folding of line feeds and the escaping of
 * Wikipedia addresses. Each test compares whole strings or looks for fragments of the page, and
 * the file test also reads the written file back and checks its mode.
 */
#include "lexaro/recordfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"

namespace {

// Binary mode hands the bytes back unchanged, so line feeds can be compared with the page exactly.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RecordFile, PageBytes) {
  // The explicit length 13 keeps the zero byte and "tail" in the string; the expected page shows
  // that a single record's text is written whole, past its zero byte.
  const std::string text("<b>a</b>\0tail", 13);
  EXPECT_EQ(recordfile::recordPage("Moscow", text, "/opt/lexaro/"),
            std::string("<html><head><title>Moscow</title>\n"
                        "<link type=\"text/css\" rel=\"stylesheet\" "
                        "href=\"/opt/lexaro/record.css\"/>\n"
                        "</head><body>\n"
                        "<b>a</b>\0tail\n"
                        "</body></html>",
                        147));
}

TEST(RecordFile, KeyEscapedInTitleTextAsStored) {
  // The key is escaped for the title (less-than, greater-than, ampersand and double quote), while
  // the text's own "&amp;" is kept as stored rather than escaped a second time.
  const std::string page = recordfile::recordPage("a<b>&\"c", "<i>x&amp;</i>", "/p/");
  EXPECT_NE(page.find("<title>a&lt;b&gt;&amp;&quot;c</title>"), std::string::npos);
  EXPECT_NE(page.find("\n<i>x&amp;</i>\n"), std::string::npos);
}

TEST(RecordFile, WrittenPrivateWithPrefix) {
  const auto dir = std::filesystem::temp_directory_path() / "recordfile_test";
  std::filesystem::create_directories(dir);
  platform::THeldTempFile f =
      recordpage::write(dir.string() + "/", "key", "text", "/prog/", recordpage::TLineEnds::lf);
  const std::string path = f.Path;
  ASSERT_FALSE(path.empty());
  const std::string name = std::filesystem::path(path).filename().string();
  // The name begins "vlr" and ends ".tmp", the contents equal recordPage's, and mode 0600 lets
  // only the owner read or write it.
  EXPECT_EQ(name.substr(0, 3), "vlr");
  EXPECT_EQ(std::filesystem::path(path).extension(), ".tmp");
  EXPECT_EQ(slurp(path), recordfile::recordPage("key", "text", "/prog/"));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The held file is released before its directory is removed.
  platform::releaseHeldTempFile(f, true);
  std::filesystem::remove_all(dir);
  // A directory that does not exist gives an empty path and ENOENT in Error, with no exception.
  f = recordpage::write("/nonexistent-dir/", "k", "t", "/p/", recordpage::TLineEnds::lf);
  EXPECT_EQ(f.Path, "");
  EXPECT_EQ(f.Error, ENOENT);
}

TEST(RecordFile, AllCardsPage) {
  // The zero byte ends the second text, so "hidden" must not appear. The title is escaped, the
  // first text's own line feed stays, and the style sheet is linked by its bare name, so it has to
  // lie beside the saved file.
  const std::string second("two\0hidden", 10);
  EXPECT_EQ(recordfile::allCardsPage("K&", {"one\nline", second}),
            "<html><head><title>K&amp;</title>\n"
            "<link type=\"text/css\" rel=\"stylesheet\" href=\"record.css\"/>\n"
            "</head><body>\n"
            "one\nline<br><br>\n\n"
            "two<br><br>\n\n"
            "</body></html>\n");
}

TEST(RecordFile, FoldLineBreaks) {
  struct Case {
    std::string in, out;
  } cases[] = {{"a\nb\n", "a b\n"}, {"\n\n", " \n"}, {"a\nb", "a b"}, {"", ""}, {"\n", "\n"}};
  for (auto& c : cases) {
    std::string s = c.in;
    recordfile::foldLineBreaks(s.data(), int(s.size()));
    EXPECT_EQ(s, c.out) << c.in;
  }
  // Only the record's length counts: a line feed past it stays.
  std::string s = "a\nb\n";
  // With length 2 the last place is index 1, so the line feed there stays and index 3 is never
  // looked at.
  recordfile::foldLineBreaks(s.data(), 2);
  EXPECT_EQ(s, "a\nb\n");
}

TEST(RecordFile, WikipediaAddress) {
  struct Case {
    std::string key, address;
  } cases[] = {{"moscow", "https://w/wiki/moscow"},
               {"new york", "https://w/wiki/new%20york"},
               {"c#?x&y/z", "https://w/wiki/c%23%3Fx%26y%2Fz"},
               {"\xD1\x91\xD0\xB6", "https://w/wiki/%D1%91%D0%B6"},
               {"a-b.c_d~e", "https://w/wiki/a-b.c_d~e"}};
  for (auto& c : cases)
    EXPECT_EQ(recordfile::wikipediaAddress("https://w/wiki/", c.key), c.address);
}

}  // namespace
