// The two file readers in-process: delimited reads at the buffer's edge, line ends in
// text and binary mode, the end of the data, positions outside it, and empty files.
#include "keyscan/readers.h"

#include <cstring>
#include <memory>
#include <string>

#include "modframe/errorlog.h"
#include "testsupport.h"

namespace {

using keyscan::TFileMappingReader;
using keyscan::TFileReader;
using keyscan::TFileStreamReader;

// Each test runs once per reader; the parameter is true for TFileMappingReader and false for
// TFileStreamReader.
class Readers : public ::testing::TestWithParam<bool> {
 protected:
  bool mapping() const { return GetParam(); }

  // Overwrites data.bin in this test's folder and opens it; a reader failing either check is still
  // returned, so the test reports its own failures as well.
  std::unique_ptr<TFileReader> openWith(const std::string& bytes) {
    const auto path = dir / "data.bin";
    testsupport::writeFile(path, bytes);
    std::unique_ptr<TFileReader> r;
    if (mapping()) {
      r = std::make_unique<TFileMappingReader>();
    } else {
      r = std::make_unique<TFileStreamReader>();
    }
    EXPECT_EQ(r->open(path.c_str()), 3);
    EXPECT_EQ(r->isOpen(), 1);
    return r;
  }

  // Code of the front entry of the error log, or 0 when it holds none; read right after a failed
  // open.
  int lastError() const {
    const auto& e = modframe::errorLog().entries();
    return e.empty() ? 0 : e.front().code;
  }

  testsupport::TempDir dir;
};

TEST_P(Readers, ReadUntilAtTheEdgeOfTheBuffer) {
  struct Case {
    size_t lineLength;
    size_t stored;
    int next;  // the byte read after readUntil
  };
  // n = 256: up to 255 bytes are stored; the delimiter is consumed only when it comes
  // before the buffer is full.
  for (const Case& c : {Case{254, 254, 'N'}, Case{255, 255, '\n'}, Case{256, 255, 'y'}}) {
    SCOPED_TRACE(c.lineLength);
    std::string line(c.lineLength, 'x');
    // The last byte differs so that, for the 256-byte line, getByte shows exactly 255 x's were
    // stored and the y is unread.
    line.back() = 'y';
    auto r = openWith(line + "\nN");
    r->setMode(2);
    char buffer[256];
    // The '#' fill makes a missing terminator show up as a longer string below.
    std::memset(buffer, '#', sizeof buffer);
    r->readUntil(buffer, 256, '\n');
    // Traced: 254 bytes leave room, so the '\n' is consumed and 'N' follows; 255 fill the buffer
    // and leave the '\n' unread; 256 stop with 'y' next.
    EXPECT_EQ(r->lastCount(), static_cast<int>(c.stored));
    EXPECT_EQ(std::string(buffer), line.substr(0, c.stored));
    EXPECT_EQ(r->getByte(), c.next);
  }
}

// The '=' is consumed, so the second call starts at 't' and, finding no '\n', stores the rest; a
// third call at the end stores an empty string.
TEST_P(Readers, ReadUntilWithoutDelimiterStoresTheRest) {
  auto r = openWith("head=tail");
  r->setMode(2);
  char buffer[16];
  r->readUntil(buffer, sizeof buffer, '=');
  EXPECT_STREQ(buffer, "head");
  r->readUntil(buffer, sizeof buffer, '\n');
  EXPECT_STREQ(buffer, "tail");
  EXPECT_EQ(r->lastCount(), 4);
  r->readUntil(buffer, sizeof buffer, '\n');
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(r->lastCount(), 0);
}

TEST_P(Readers, GetByteAtTheEndAndPeek) {
  auto r = openWith("ab");
  r->setMode(2);
  EXPECT_EQ(r->peekByte(), 'a');
  EXPECT_EQ(r->getByte(), 'a');
  EXPECT_EQ(r->lastCount(), 1);
  EXPECT_EQ(r->tell(), 1);
  EXPECT_EQ(r->getByte(), 'b');
  EXPECT_EQ(r->getByte(), -1);
  EXPECT_EQ(r->lastCount(), 0);
  EXPECT_EQ(r->peekByte(), -1);
  EXPECT_EQ(r->atEnd(), 1);
}

// Whence 1 counts from the start and 2 from the current position: after '4' the position is 5,
// seek(2,2) reads '7', then seek(-3,2) goes from 8 to 5.
TEST_P(Readers, SeekPastTheEndAndBack) {
  auto r = openWith("0123456789");
  r->setMode(2);
  r->seek(4, 1);
  EXPECT_EQ(r->getByte(), '4');
  r->seek(2, 2);
  EXPECT_EQ(r->getByte(), '7');
  r->seek(-3, 2);
  EXPECT_EQ(r->getByte(), '5');
  r->seek(1000, 1);
  EXPECT_EQ(r->getByte(), -1);
  char buffer[4] = {'#', '#', '#', '#'};
  r->readBytes(buffer, 4);
  EXPECT_EQ(r->lastCount(), 0);
  r->seek(8, 1);
  EXPECT_EQ(r->getByte(), '8');
  // From 9 only one byte remains.
  r->readBytes(buffer, 4);  // stops at the end
  EXPECT_EQ(r->lastCount(), 1);
  EXPECT_EQ(buffer[0], '9');
  r->seek(0, 1);
  r->readBytes(buffer, 4);
  EXPECT_EQ(r->lastCount(), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  if (mapping()) {
    r->seek(-1, 1);  // before the start
    EXPECT_EQ(r->getByte(), -1);
    r->seek(1, 1);
    EXPECT_EQ(r->getByte(), '1');
  }
}

// After close the readers differ in tell; a missing file leaves 7 with the mapping reader and 6
// with the stream reader, as errors.log shows in the module tests.
TEST_P(Readers, CloseAndMissingFiles) {
  auto r = openWith("abc");
  r->close();
  EXPECT_EQ(r->isOpen(), 0);
  EXPECT_EQ(r->getByte(), -1);
  EXPECT_EQ(r->tell(), mapping() ? -1 : 0);
  EXPECT_EQ(r->updateState(), 0);
  EXPECT_EQ(r->open((dir / "missing").c_str()), 0);
  EXPECT_EQ(lastError(), mapping() ? 7 : 6);
}

// The readers part here: the mapping reader refuses a zero-length file with code 8, the stream
// reader opens it and is at the end at once.
TEST_P(Readers, ZeroLengthFile) {
  const auto path = dir / "empty";
  testsupport::writeFile(path, "");
  if (mapping()) {
    TFileMappingReader r;
    EXPECT_EQ(r.open(path.c_str()), 0);
    EXPECT_EQ(lastError(), 8);
    EXPECT_EQ(r.isOpen(), 0);
  } else {
    TFileStreamReader r;
    EXPECT_NE(r.open(path.c_str()), 0);
    EXPECT_EQ(r.getByte(), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Keyscan, Readers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "mapping" : "stream";
                         });

// Line ends: the mapping reader opens in text mode, where CR and the byte after it
// come back as one LF; binary mode returns the bytes as they are.
TEST(KeyscanMappingReader, CrLfInTextAndBinaryMode) {
  testsupport::TempDir dir;
  const auto path = dir / "lines.txt";
  testsupport::writeFile(path, "a\r\nb\r\n");
  TFileMappingReader r;
  ASSERT_EQ(r.open(path.c_str()), 3);
  std::string text;
  // Six bytes come back as four: each CR and the LF after it give one LF.
  for (int b; (b = r.getByte()) != -1;) text += static_cast<char>(b);
  EXPECT_EQ(text, "a\nb\n");

  r.seek(0, 1);
  char line[8];
  // In text mode readUntil stops at the LF made from CR LF and consumes it, so 'b' is next.
  r.readUntil(line, sizeof line, '\n');
  EXPECT_STREQ(line, "a");
  EXPECT_EQ(r.getByte(), 'b');

  r.seek(0, 1);
  r.setMode(2);
  std::string binary;
  for (int b; (b = r.getByte()) != -1;) binary += static_cast<char>(b);
  EXPECT_EQ(binary, "a\r\nb\r\n");
  r.seek(0, 1);
  // Here the delimiter is the real '\n', so the CR before it stays in the line.
  r.readUntil(line, sizeof line, '\n');
  EXPECT_STREQ(line, "a\r");
}

}  // namespace
