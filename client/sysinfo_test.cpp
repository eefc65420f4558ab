// info.txt: the exact bytes of the installation report.
#include "client/sysinfo.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

// The two version lines expected under every file that has version info, built from the version
// macros the build defines.
const std::string V =
    "\tFileVersion:\t" LEXARO_FILE_VERSION "\r\n\tProductVersion:\t" LEXARO_PRODUCT_VERSION "\r\n";

// The fixed lines before the file list, with dir inserted as given.
std::string head(const std::string& dir) {
  return "Mossfox Dictionary System information file.\r\n"
         "\r\n"
         "Above are listed all of system components presented in working directory.\r\n"
         "Current working directory is: " +
         dir +
         "\r\n"
         "\r\n"
         "File list: \r\n"
         "\r\n";
}

// The fixed closing text, which follows the file blocks and any missing block.
const std::string tail =
    "\r\n"
    "Settings files:\r\n"
    "\tLexaro.ini: settings used by Mossfox Shell;\r\n"
    "\tGlancer.ini: settings used by Mossfox Glancer;\r\n"
    "\r\n"
    "Dictionary set files:\r\n"
    "\tLexaroDicts.ini: default dictionary set file for Mossfox Shell;\r\n"
    "\tGlancerDicts.ini: default dictionary set file for Mossfox Glancer;\r\n"
    "\r\n"
    "Note: if you encountering some troubles with running Mossfox Shell or Mossfox Glancer, \r\n"
    "try to remove files 'Lexaro.ini'/'Glancer.ini' to force system restore default "
    "settings.\r\n";

// An installation in dir: the three libraries as built, and a versioned ELF file in the
// program's place (the program is built elsewhere).
void install(const TempDir& dir, const std::vector<std::string>& skip = {}) {
  // Treeconf.so is copied to the name "Lexaro", the platform's name for Lexaro.exe, so that the
  // program's entry also reads as present with version lines.
  const fs::path bin = testsupport::binDir();
  const std::pair<const char*, const char*> files[] = {{"Treeconf.so", "Lexaro"},
                                                       {"Treeconf.so", "Treeconf.so"},
                                                       {"Keyscan.so", "Keyscan.so"},
                                                       {"Reader.so", "Reader.so"}};
  for (const auto& [from, to] : files) {
    // Files are skipped by their on-disk name, so a test can leave any component out.
    if (std::find(skip.begin(), skip.end(), to) != skip.end()) continue;
    fs::copy_file(bin / from, dir / to);
  }
}

// With every file present and versioned, each block is a name line, V and a blank line, and no
// missing block appears.
TEST(InfoReport, AllFilesPresentAndVersioned) {
  TempDir dir;
  install(dir);
  const std::string d = dir.path().string();
  EXPECT_EQ(client::infoReportText(d), head(d) + "File:\tLexaro.exe\r\n" + V + "\r\n" +
                                           "File:\tTreeconf.dll\r\n" + V + "\r\n" +
                                           "File:\tKeyscan.dll\r\n" + V + "\r\n" +
                                           "File:\tReader.dll\r\n" + V + "\r\n" + tail);
}

TEST(InfoReport, KeyscanMissingAndAFileWithoutVersion) {
  TempDir dir;
  // Keyscan is left absent, and Reader.so is written as plain text. That gives one missing file
  // and one file without version info, and only Keyscan.dll is listed as missing.
  install(dir, {"Keyscan.so", "Reader.so"});
  writeFile(dir / "Reader.so", "not a library");
  const std::string d = dir.path().string();
  EXPECT_EQ(client::infoReportText(d),
            head(d) + "File:\tLexaro.exe\r\n" + V + "\r\n" + "File:\tTreeconf.dll\r\n" + V +
                "\r\n" + "File:\tKeyscan.dll\r\n\tFile doesn't exist\r\n\r\n" +
                "File:\tReader.dll\r\n\tUnable to get file info\r\n\r\n" +
                "\r\nThe following files are missing:\r\n\tKeyscan.dll\r\n"
                "Please, reinstall software or copy missing files\r\n\r\n" +
                tail);
}

// Written from another current directory than the installation's: everything missing.
TEST(InfoReport, WrittenFromAnotherDirectory) {
  TempDir installation, elsewhere, temp;
  install(installation);
  // Makes elsewhere the current directory, where none of the components are.
  elsewhere.enter();
  const std::string path = (temp / "info.txt").string();
  // A longer file is already there, so the comparison below also proves truncation.
  writeFile(path, "an older, longer report that must be replaced entirely");
  ASSERT_TRUE(client::writeInfoReport(path));
  // writeInfoReport reports on the current directory, so the expected head names that directory.
  const std::string d = platform::currentDir();
  std::string missing = "\r\nThe following files are missing:\r\n";
  std::string blocks;
  for (const char* name : {"Lexaro.exe", "Treeconf.dll", "Keyscan.dll", "Reader.dll"}) {
    blocks += std::string("File:\t") + name + "\r\n\tFile doesn't exist\r\n\r\n";
    missing += std::string("\t") + name + "\r\n";
  }
  missing += "Please, reinstall software or copy missing files\r\n\r\n";
  EXPECT_EQ(readFile(path), head(d) + blocks + missing + tail);
  // fopen fails in a directory that does not exist, so the result is false.
  EXPECT_FALSE(client::writeInfoReport((temp / "no-such-dir" / "info.txt").string()));
}

TEST(InfoReport, PathIsInTheTemporaryDirectory) {
  // The path is tempDir joined directly with "info.txt"; no separator is added between them.
  EXPECT_EQ(client::infoReportPath(), platform::tempDir() + "info.txt");
}

}  // namespace
