// Record pages: both byte forms, and the held files they are written to.
#include "client/recordpage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testsupport.h"

namespace fs = std::filesystem;

namespace {

using recordpage::TLineEnds;

// The bytes the cards and the hint window have always written.
TEST(RecordPage, BothFormsByteForByte) {
  // The explicit length 13 keeps the zero byte and "tail", which page copies whole.
  const std::string cardText("<b>a</b>\0tail", 13);
  EXPECT_EQ(recordpage::page("Moscow", cardText, "/opt/lexaro/", TLineEnds::lf),
            std::string("<html><head><title>Moscow</title>\n"
                        "<link type=\"text/css\" rel=\"stylesheet\" "
                        "href=\"/opt/lexaro/record.css\"/>\n"
                        "</head><body>\n"
                        "<b>a</b>\0tail\n"
                        "</body></html>",
                        147));
  // The text already holds "\r\n". The crlf form adds a CR before its LF too, so the 10 input
  // bytes become 12.
  const std::string hintText("a\nb<i>\r\n\0z", 10);
  // The key's ampersand and angle brackets are escaped in the title, and the page ends without a
  // final EOL.
  EXPECT_EQ(
      recordpage::page("R&D <x>", hintText, "/opt/l/", TLineEnds::crlf),
      std::string("<html><head><title>R&amp;D &lt;x&gt;</title>\r\n"
                  "<link type=\"text/css\" rel=\"stylesheet\" href=\"/opt/l/record.css\"/>\r\n"
                  "</head><body>\r\n") +
          std::string("a\r\nb<i>\r\r\n\0z", 12) + "\r\n</body></html>");
  // The card's form keeps the text's line feeds, and escapes the key.
  const std::string card = recordpage::page("a<b>&\"c", "x\ny", "/p/", TLineEnds::lf);
  // All four escaped characters appear, including the double quote.
  EXPECT_NE(card.find("<title>a&lt;b&gt;&amp;&quot;c</title>"), std::string::npos);
  // The text's LF is kept, with one frame EOL on each side.
  EXPECT_NE(card.find("\nx\ny\n"), std::string::npos);
}

TEST(RecordPage, AllCardsPage) {
  const std::string second("two\0hidden", 10);
  // The zero byte in the second text hides "hidden". The title is escaped, and the style sheet has
  // no directory.
  EXPECT_EQ(recordpage::allCardsPage("K&", {"one\nline", second}),
            "<html><head><title>K&amp;</title>\n"
            "<link type=\"text/css\" rel=\"stylesheet\" href=\"record.css\"/>\n"
            "</head><body>\n"
            "one\nline<br><br>\n\n"
            "two<br><br>\n\n"
            "</body></html>\n");
}

// Every dictionary on one page: the one-record page's frame around the sections,
// names escaped, articles as they are.
TEST(RecordPage, AllDictionariesPage) {
  const std::string second("b\0c", 3);
  const std::string page = recordpage::allDictionariesPage(
      "Key",
      {{"A & B", "dict-0", {{"dict-0-0", "<p>one</p>"}, {"", "two\n"}}},
       {"C", "dict-1", {{"dict-1-0", second}}}},
      "/p/");
  const std::string body =
      "<h2 class=\"dictionary\"><a name=\"dict-0\"></a>A &amp; B</h2>\n"
      "<!--article--><a name=\"dict-0-0\"></a><p>one</p><!--/article-->\n"
      "<!--article-->two\n<!--/article-->\n"
      "<h2 class=\"dictionary\"><a name=\"dict-1\"></a>C</h2>\n"
      "<!--article--><a name=\"dict-1-0\"></a>" +
      second + "<!--/article-->\n";
  // The expected value shows that allDictionariesPage is exactly page()'s frame around a
  // hand-built body.
  EXPECT_EQ(page, recordpage::page("Key", body, "/p/", TLineEnds::lf));
}

TEST(RecordPage, WrittenPrivateAndHeld) {
  testsupport::TempDir dir;
  platform::THeldTempFile f =
      recordpage::write(dir.path().string(), "key", "te\nxt", "/prog/", TLineEnds::crlf);
  ASSERT_GE(f.Fd, 0);
  // rfind with position 0 can only match at the start, so this checks the name's prefix.
  EXPECT_EQ(fs::path(f.Path).filename().string().rfind("vlr", 0), 0u);
  EXPECT_EQ(fs::path(f.Path).extension(), ".tmp");
  EXPECT_EQ(testsupport::readFile(f.Path),
            recordpage::page("key", "te\nxt", "/prog/", TLineEnds::crlf));
  struct stat st {};
  ASSERT_EQ(stat(f.Path.c_str(), &st), 0);
  // The file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int other = open(f.Path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // flock locks belong to an open file description, so a separate open conflicts with the writer's
  // lock and the non-blocking request fails.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the writer holds the file";
  close(other);
  const std::string path = f.Path;
  // Releasing the file also deletes it.
  platform::releaseHeldTempFile(f);
  EXPECT_FALSE(fs::exists(path));
}

TEST(RecordPage, NoFolderNoFileAndTheReason) {
  testsupport::TempDir dir;
  const std::string missing = (dir / "missing").string();
  platform::THeldTempFile f = recordpage::write(missing, "k", "t", "/p/", TLineEnds::lf);
  EXPECT_TRUE(f.Path.empty());
  EXPECT_EQ(f.Fd, -1);
  // A folder that does not exist makes creation fail with ENOENT, and the failure text carries
  // strerror's wording.
  EXPECT_EQ(f.Error, ENOENT);
  const std::string text = recordpage::failureText(missing, f.Error);
  EXPECT_NE(text.find(missing), std::string::npos) << text;
  EXPECT_NE(text.find("No such file"), std::string::npos) << text;
  // Nothing was created in the parent folder.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
