// The version record read from built deliverables and from files that are not ones.
#include "platform/elfversion.h"

#include <string>

#include "testsupport.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

const std::string treeconf = (testsupport::binDir() / "Treeconf.so").string();
const std::string probe = VERSION_PROBE;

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
  const std::string bytes = readFile(probe);
  ASSERT_TRUE(parse(bytes));
  size_t complete = 0;
  for (size_t n = 0; n < bytes.size(); ++n) {
    const auto info = parse(bytes.substr(0, n));
    if (info) {
      ++complete;
      EXPECT_EQ(info->at("ProductVersion"), LEXARO_PRODUCT_VERSION) << "cut at " << n;
    }
  }
  // The section headers sit at the end of the file: no cut short of it has them all.
  EXPECT_EQ(complete, 0u);
}

TEST(ElfVersion, DamagedHeadersGiveNothing) {
  const std::string good = readFile(probe);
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

TEST(ElfVersion, Records) {
  using Info = platform::VersionInfo;
  const std::string magic("VLVERSION1\0", 11);
  const struct {
    std::string bytes;
    std::optional<Info> info;
  } cases[] = {
      {magic + std::string("FileVersion\0"
                           "1.2.3.4\0ProductVersion\0"
                           "1.2\0\0",
                           40),
       Info{{"FileVersion", "1.2.3.4"}, {"ProductVersion", "1.2"}}},
      // Zero bytes after the end mark (padding) are no part of it.
      {magic + std::string("FileVersion\0"
                           "1\0\0\0\0\0",
                           17),
       Info{{"FileVersion", "1"}}},
      {magic + std::string("\0", 1), Info{}},
      {magic, Info{}},
      // A name or a value that runs to the end of the section.
      {magic + "FileVersion", std::nullopt},
      {magic + std::string("FileVersion\0"
                           "1.2",
                           15),
       std::nullopt},
      {"VLVERSION2" + std::string("\0\0", 2), std::nullopt},
      {"VLVERS", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = platform::parseVersionRecord(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                  c.bytes.size());
    EXPECT_EQ(got, c.info) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
