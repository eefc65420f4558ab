// Loading, saving, unloading and the tree's file name.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "treeconf/test_api.h"

namespace treeconf_test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Counts every entry in the folder, hidden names included. The tests use it to show that a save
// leaves no temporary file behind.
int filesIn(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST_F(TreeconfTest, LoadOfMissingFileKeepsTreeAndFileName) {
  std::string first = (dir / "first.ini").string();
  testsupport::writeFile(first, "[S]\r\nfile=1\r\n");
  ASSERT_EQ(api.tconf_id_LoadFromFile(h, first.c_str()), 1);
  // This item exists only in memory, so a failed load that still replaced the sections would lose
  // it.
  api.tconf_id_SetStr(h, "S", "default", "kept");

  std::string missing = (dir / "missing.ini").string();
  EXPECT_EQ(api.tconf_id_LoadFromFile(h, missing.c_str()), 0);
  // A folder is not a regular file, so the load fails and the tree keeps both the file's item and
  // the in-memory one.
  EXPECT_EQ(api.tconf_id_LoadFromFile(h, dir.path().c_str()), 0);  // a folder
  EXPECT_EQ(api.tconf_id_LoadFromFile(h, ""), 0);
  EXPECT_EQ(api.tconf_id_LoadFromFile(h, nullptr), 0);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "default"), "kept");
  EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "file"), "1");
  EXPECT_STREQ(api.tconf_id_GetFileName(h), first.c_str());
  // A failed load must not create the file it was asked to read.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(TreeconfTest, LoadReplacesTheWholeTree) {
  api.tconf_id_SetStr(h, "S", "default", "gone");
  api.tconf_id_SetStr(h, "T", "x", "gone");
  testsupport::writeFile(dir / "a.ini", "[S]\r\nfile=1\r\n");
  dir.enter();
  // A relative name is resolved against the working directory that dir.enter() set.
  ASSERT_EQ(api.tconf_id_LoadFromFile(h, "a.ini"), 1);
  // Loading drops the in-memory items too, not only what the file lacks.
  EXPECT_EQ(api.tconf_id_GetStr(h, "S", "default"), nullptr);
  EXPECT_EQ(api.tconf_id_SectionExists(h, "T"), 0);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "file"), "1");
  // The name is kept as passed, not expanded.
  EXPECT_STREQ(api.tconf_id_GetFileName(h), "a.ini");
  // An empty file empties the tree.
  testsupport::writeFile(dir / "empty.ini", "");
  // A successful load of an empty file leaves zero sections, and the name is stored exactly as
  // passed, "./" included.
  ASSERT_EQ(api.tconf_id_LoadFromFile(h, "./empty.ini"), 1);
  EXPECT_EQ(api.tconf_id_SectionCount(h), 0);
  EXPECT_STREQ(api.tconf_id_GetFileName(h), "./empty.ini");
}

TEST_F(TreeconfTest, FileNameFollowsLoadOnly) {
  // A tree that was never loaded has no file name, so the result is null.
  EXPECT_EQ(api.tconf_id_GetFileName(h), nullptr);
  std::string a = (dir / "a.ini").string(), b = (dir / "b.ini").string();
  testsupport::writeFile(a, "[S]\r\nk=v\r\n");
  ASSERT_EQ(api.tconf_id_LoadFromFile(h, a.c_str()), 1);
  ASSERT_EQ(api.tconf_id_SaveToFile(h, b.c_str()), 1);
  // Saving to b leaves the name at a. Only a load changes it.
  EXPECT_STREQ(api.tconf_id_GetFileName(h), a.c_str());
  // The written form is each section, its items, and then an empty line, all ending in CR LF.
  EXPECT_EQ(testsupport::readFile(b), "[S]\r\nk=v\r\n\r\n");
  // Loading again from the name the tree hands out.
  testsupport::writeFile(a, "[S]\r\nk=changed\r\n");
  // The path argument is the tree's own name string. The load must still end with the same name
  // after it replaces the sections.
  ASSERT_EQ(api.tconf_id_LoadFromFile(h, api.tconf_id_GetFileName(h)), 1);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "k"), "changed");
  EXPECT_STREQ(api.tconf_id_GetFileName(h), a.c_str());
  // Unload clears both the name and every section, yet still returns 1.
  EXPECT_EQ(api.tconf_id_Unload(h), 1);
  EXPECT_EQ(api.tconf_id_GetFileName(h), nullptr);
  EXPECT_EQ(api.tconf_id_SectionCount(h), 0);
  // The handle stays usable.
  EXPECT_EQ(api.tconf_id_SetStr(h, "S", "k", "again"), 1);
  EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "k"), "again");
  EXPECT_EQ(api.tconf_id_Unload(h), 1);
  // Unloading an already empty tree is not an error; it returns 1 again.
  EXPECT_EQ(api.tconf_id_Unload(h), 1);
}

TEST_F(TreeconfTest, SaveReplacesTheFileAndLeavesNothingElse) {
  std::string path = (dir / "settings.ini").string();
  // The old content is far longer than the new. A write in place without truncation would leave
  // the trailing x bytes behind.
  testsupport::writeFile(path, std::string(100000, 'x'));
  api.tconf_id_SetStr(h, "S", "k", "short");
  ASSERT_EQ(api.tconf_id_SaveToFile(h, path.c_str()), 1);
  EXPECT_EQ(testsupport::readFile(path), "[S]\r\nk=short\r\n\r\n");
  // Only settings.ini remains, so no temporary file outlived the rename.
  EXPECT_EQ(filesIn(dir.path()), 1);
  // A relative path saves into the current directory.
  dir.enter();
  ASSERT_EQ(api.tconf_id_SaveToFile(h, "relative.ini"), 1);
  EXPECT_EQ(testsupport::readFile(dir / "relative.ini"), "[S]\r\nk=short\r\n\r\n");
  EXPECT_EQ(filesIn(dir.path()), 2);
}

TEST_F(TreeconfTest, SaveKeepsPermissions) {
  std::string path = (dir / "settings.ini").string();
  testsupport::writeFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  api.tconf_id_SetStr(h, "S", "k", "v");
  ASSERT_EQ(api.tconf_id_SaveToFile(h, path.c_str()), 1);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The replacement keeps the old file's 0640 mode instead of the mode a new file would get.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A new file gets what creating a file gives under the umask.
  mode_t mask = ::umask(022);
  std::string fresh = (dir / "new.ini").string();
  ASSERT_EQ(api.tconf_id_SaveToFile(h, fresh.c_str()), 1);
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(TreeconfTest, SaveThroughASymbolicLinkReplacesItsTarget) {
  std::string target = (dir / "real.ini").string(), link = (dir / "link.ini").string();
  testsupport::writeFile(target, "old");
  fs::create_symlink(target, link);
  api.tconf_id_SetStr(h, "S", "k", "v");
  ASSERT_EQ(api.tconf_id_SaveToFile(h, link.c_str()), 1);
  // The link itself stays a link, and its target receives the new content.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testsupport::readFile(target), "[S]\r\nk=v\r\n\r\n");

  // A link whose target does not exist yet, given relative to the link's folder:
  // the save creates the target and the link stays a link.
  fs::create_directory(dir / "sub");
  std::string dangling = (dir / "sub" / "new.ini").string();
  // The link text is relative to sub, so it points at dir/fresh.ini, which does not exist yet.
  fs::create_symlink("../fresh.ini", dangling);
  ASSERT_EQ(api.tconf_id_SaveToFile(h, dangling.c_str()), 1);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(testsupport::readFile(dir / "fresh.ini"), "[S]\r\nk=v\r\n\r\n");
}

// A save killed before its rename left its hidden temporary file: the next save of
// that file removes it.
TEST_F(TreeconfTest, SaveRemovesTheTemporaryOfASaveThatDied) {
  // Hidden files named like leftover temporaries: one for s.ini and one for other.ini. Only the
  // first belongs to the file being saved.
  testsupport::writeFile(dir / ".s.ini.Xy12Zw", "[half");
  testsupport::writeFile(dir / ".other.ini.Xy12Zw", "[kept");
  api.tconf_id_SetStr(h, "S", "k", "v");
  ASSERT_EQ(api.tconf_id_SaveToFile(h, (dir / "s.ini").c_str()), 1);
  EXPECT_FALSE(fs::exists(dir / ".s.ini.Xy12Zw"));
  EXPECT_TRUE(fs::exists(dir / ".other.ini.Xy12Zw"));
  // The two entries left are s.ini and the other file's temporary.
  EXPECT_EQ(filesIn(dir.path()), 2);
}

// A FIFO or a device is no settings file: loading it neither waits for a writer nor
// reads what a device hands out; the tree stays as it was.
TEST_F(TreeconfTest, LoadRefusesWhatIsNotARegularFile) {
  const std::string fifo = (dir / "fifo.ini").string();
  // Opening a FIFO for reading with no writer would block, so a load that waited would hang this
  // test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  api.tconf_id_SetStr(h, "S", "k", "default");
  // /dev/zero would supply endless bytes, and /dev/null would read as an empty file that empties
  // the tree. Both must be refused instead.
  for (const char* path : {fifo.c_str(), "/dev/zero", "/dev/null"}) {
    EXPECT_EQ(api.tconf_id_LoadFromFile(h, path), 0) << path;
    EXPECT_STREQ(api.tconf_id_GetStr(h, "S", "k"), "default") << path;
    // The name stays null because no load ever succeeded.
    EXPECT_EQ(api.tconf_id_GetFileName(h), nullptr) << path;
  }
}

TEST_F(TreeconfTest, SaveThatCannotWriteChangesNothing) {
  api.tconf_id_SetStr(h, "S", "k", "v");
  // The parent folder does not exist, so no temporary file can be created.
  EXPECT_EQ(api.tconf_id_SaveToFile(h, (dir / "no/such/folder.ini").c_str()), 0);
  EXPECT_EQ(api.tconf_id_SaveToFile(h, dir.path().c_str()), 0);  // a folder
  EXPECT_EQ(api.tconf_id_SaveToFile(h, ""), 0);
  EXPECT_EQ(api.tconf_id_SaveToFile(h, nullptr), 0);
  // Zero entries shows that none of the failed saves left a file behind.
  EXPECT_EQ(filesIn(dir.path()), 0);
}

TEST_F(TreeconfTest, SaveToAReadOnlyFileChangesNothing) {
  // Root bypasses permission checks, so the read-only setup would not make the save fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  std::string path = (dir / "locked.ini").string();
  testsupport::writeFile(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  api.tconf_id_SetStr(h, "S", "k", "v");
  // The folder is writable but the file is mode 0444. The save must still return 0 and keep the
  // old content.
  EXPECT_EQ(api.tconf_id_SaveToFile(h, path.c_str()), 0);
  EXPECT_EQ(testsupport::readFile(path), "old");
  EXPECT_EQ(filesIn(dir.path()), 1);
}

// The disk fills in the middle of a save: the old file stays whole.
TEST_F(TreeconfTest, SaveThatFailsMidwayKeepsTheOldFile) {
  std::string path = (dir / "settings.ini").string();
  const std::string old = "[S]\r\nk=old\r\n\r\n";
  testsupport::writeFile(path, old);
  // A 1 MiB value makes the save exceed the 4096-byte file-size limit set below.
  std::string big(1 << 20, 'v');
  api.tconf_id_SetStr(h, "S", "k", big.c_str());

  // With SIGXFSZ ignored, going over RLIMIT_FSIZE makes the write fail with an error instead of
  // killing the test process.
  std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = {4096, 4096};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(api.tconf_id_SaveToFile(h, path.c_str()), 0);
  // Lifts the limit again so that reading the file and the later tests are not affected.
  struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &unlimited);

  EXPECT_EQ(testsupport::readFile(path), old);
  // Besides the old file staying whole, the half-written temporary must be gone.
  EXPECT_EQ(filesIn(dir.path()), 1);
}

TEST_F(TreeconfTest, RoundTripThroughFiles) {
  // The s suffix keeps the embedded NUL in the string. In @Blob, CR LF reads as LF, so the count 3
  // takes NUL, LF and 0xFF. Saving writes the LF back as CR LF.
  const std::string file =
      "[SYSTEM]\r\nWorkDir=/opt/lexaro\r\nQuerySize=200\r\n@Blob=3 \0\r\n\xFF\r\n\r\n"
      "[DICTIONARY]\r\nDictFile=a.idx\r\nActive=1\r\n\r\n"
      "[DICTIONARY]\r\nDictFile=b.idx\r\nActive\r\n\r\n"
      "[DICT SET]\r\n\r\n"s;
  load(file);
  // Equality covers the duplicate DICTIONARY sections, the Active item with no '=' and the empty
  // DICT SET section. Each one comes back unchanged.
  EXPECT_EQ(saved(), file);
  EXPECT_EQ(api.tconf_id_GetInt(h, "SYSTEM", "QuerySize"), 200);
  EXPECT_EQ(api.tconf_id_GetDataSize(h, "SYSTEM", "@Blob"), 3);
  // Index 1 selects the second DICTIONARY occurrence, which holds b.idx.
  EXPECT_STREQ(api.tconf_id_GetStrSubSection(h, "DICTIONARY", "DictFile", 1), "b.idx");
}

}  // namespace
}  // namespace treeconf_test
