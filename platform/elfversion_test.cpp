// The version record read from built deliverables and from files that are not ones.
#include "platform/elfversion.h"

#include <cstring>
#include <string>

#include "testsupport.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string treeconf = (testsupport::binDir() / "Treeconf.so").string();

std::optional<platform::VersionInfo> parse(const std::string& bytes) {
  return platform::parseVersionInfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(ElfVersion, ABuiltLibraryCarriesTheProjectVersions) {
  const auto info = platform::readVersionInfo(treeconf);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->at("FileVersion"), LEXARO_FILE_VERSION);
  EXPECT_EQ(info->at("ProductVersion"), LEXARO_PRODUCT_VERSION);
  EXPECT_EQ(info->size(), 2u);
}

TEST(ElfVersion, FilesWithoutARecordGiveNothing) {
  TempDir dir;
  writeFile(dir / "text.dll", "MZ this is not an ELF file at all, just some text\n");
  writeFile(dir / "empty", "");
  // An ELF file that is not a deliverable: this test program has no version section.
  const std::string self = "/proc/self/exe";
  EXPECT_FALSE(platform::readVersionInfo((dir / "text.dll").string()));
  EXPECT_FALSE(platform::readVersionInfo((dir / "empty").string()));
  EXPECT_FALSE(platform::readVersionInfo((dir / "missing.so").string()));
  EXPECT_FALSE(platform::readVersionInfo(dir.path().string()));
  EXPECT_FALSE(platform::readVersionInfo(self));
}

// Cut at every length, the file gives nothing or the whole record, never a read past
// its end (the sanitizer build checks that).
TEST(ElfVersion, TruncatedLibrariesAreReadSafely) {
  const std::string bytes = readFile(treeconf);
  ASSERT_GT(bytes.size(), 1000u);
  size_t complete = 0;
  // Every length through the headers, then strides through the rest and the end.
  for (size_t n = 0; n < bytes.size(); n += (n < 4096 || n > bytes.size() - 4096) ? 1 : 97) {
    const std::string cut = bytes.substr(0, n);
    const auto info = parse(cut);
    if (info) {
      ++complete;
      EXPECT_EQ(info->at("ProductVersion"), LEXARO_PRODUCT_VERSION) << "cut at " << n;
    }
  }
  // The section headers sit at the end of the file: no cut short of it has them all.
  EXPECT_EQ(complete, 0u);
  EXPECT_TRUE(parse(bytes));
}

TEST(ElfVersion, DamagedHeadersGiveNothing) {
  const std::string good = readFile(treeconf);
  ASSERT_EQ(good[4], 2) << "a 64-bit build";
  // Section header offset, entry size, count and name table index set to bad values.
  struct Damage {
    size_t at;
    std::string bytes;
  } damages[] = {
      {0x28, std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)},  // e_shoff past the end
      {0x3A, std::string("\x08\x00", 2)},                          // e_shentsize too small
      {0x3C, std::string("\xff\xff", 2)},                          // e_shnum too many
      {0x3E, std::string("\xff\xff", 2)},                          // e_shstrndx out of range
      {4, std::string("\x07", 1)},                                 // neither 32 nor 64 bits
  };
  for (const Damage& d : damages) {
    std::string bad = good;
    bad.replace(d.at, d.bytes.size(), d.bytes);
    EXPECT_FALSE(parse(bad)) << "damage at " << d.at;
  }
}

TEST(ElfVersion, ARecordWithoutItsEndGivesNothing) {
  std::string bytes = readFile(treeconf);
  const std::string marker = "VLVERSION1";
  const size_t at = bytes.find(marker + '\0');
  ASSERT_NE(at, std::string::npos);
  // The last value's NUL and the end mark become letters: the record runs out.
  const size_t end = bytes.find(std::string(LEXARO_PRODUCT_VERSION) + '\0', at);
  ASSERT_NE(end, std::string::npos);
  const size_t tail = end + std::strlen(LEXARO_PRODUCT_VERSION);
  bytes[tail] = 'x';
  bytes[tail + 1] = 'x';
  EXPECT_FALSE(parse(bytes));
}

}  // namespace
