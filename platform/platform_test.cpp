// The platform layer: libraries by file name, file mappings and file services.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/filemap.h"
#include "platform/files.h"
#include "platform/replacefile.h"
#include "testsupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(MapLibraryName, DllBecomesSoExeLosesItsSuffix) {
  const std::pair<const char*, const char*> cases[] = {
      {"Reader.dll", "Reader.so"},
      {"Keyscan.DLL", "Keyscan.so"},
      {"Glossa.Dll", "Glossa.so"},
      {"dir/Sub.dLL", "dir/Sub.so"},
      {"Lexaro.exe", "Lexaro"},
      {"Glancer.EXE", "Glancer"},
      {"Treeconf.so", "Treeconf.so"},
      {"mcr", "mcr"},
      {"a.dll.txt", "a.dll.txt"},
      {"x.dl", "x.dl"},
      {"dll", "dll"},
      {"", ""},
      {"libc.so.6", "libc.so.6"},
      {"lib.dll/inner", "lib.dll/inner"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(platform::mapLibraryName(in), out) << in;
}

// Copies of the probe library in the program's directory (this test's folder), the
// current directory and subfolders, under a name no other test process uses.
class LoadLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    name = "probe-" + std::to_string(getpid());
  }
  void TearDown() override {
    for (void* h : handles) platform::freeLibrary(h);
    std::error_code ec;
    for (const fs::path& p : placed) fs::remove(p, ec);
  }

  fs::path place(const fs::path& folder) {
    fs::create_directories(folder);
    fs::path p = folder / (name + ".so");
    fs::copy_file(PLATFORM_PROBE, p, fs::copy_options::overwrite_existing);
    placed.push_back(p);
    return p;
  }

  void* load(const std::string& n) {
    void* h = platform::loadLibrary(n.c_str());
    if (h) handles.push_back(h);
    return h;
  }

  // The file a handle was loaded from, found through its export.
  static fs::path origin(void* h) {
    void* sym = platform::bindSymbol(h, "probeTag");
    if (!sym) return {};
    Dl_info info{};
    if (!dladdr(sym, &info) || !info.dli_fname) return {};
    return fs::absolute(info.dli_fname);
  }

  static bool same(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
  }

  TempDir dir;
  std::string name;
  std::vector<fs::path> placed;
  std::vector<void*> handles;
};

TEST_F(LoadLibraryTest, ProgramDirectoryComesBeforeTheCurrentDirectory) {
  fs::path inProgram = place(platform::programDir());
  place(dir.path());
  void* h = load(name + ".dll");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(same(origin(h), inProgram)) << origin(h);
}

TEST_F(LoadLibraryTest, CurrentDirectoryWhenNotInTheProgramDirectory) {
  fs::path here = place(dir.path());
  // A folder of that name in the program's directory is no library.
  fs::create_directories(platform::programDir() / (name + ".so"));
  placed.push_back(platform::programDir() / (name + ".so"));
  void* h = load(name + ".DLL");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(same(origin(h), here)) << origin(h);
}

TEST_F(LoadLibraryTest, SystemLoaderPathLast) {
  // Neither folder holds the C math library: the loader finds it on its own path.
  void* h = load("libm.so.6");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(platform::bindSymbol(h, "cos"), nullptr);
  EXPECT_EQ(load(name + ".dll"), nullptr);
}

TEST_F(LoadLibraryTest, NameWithDirectoryIsUsedAsItStands) {
  fs::path sub = place(dir / "sub");
  place(platform::programDir() / ("sub-" + name));
  void* h = load("sub/" + name + ".Dll");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(same(origin(h), sub));

  // Relative to the current directory only: no search of the program's directory.
  EXPECT_EQ(load("sub-" + name + "/" + name + ".dll"), nullptr);
  // An absolute name, mapped and loaded from there.
  fs::path abs = platform::programDir() / ("sub-" + name) / (name + ".dll");
  void* a = load(abs.string());
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(same(origin(a), abs.parent_path() / (name + ".so")));
}

TEST_F(LoadLibraryTest, NothingToLoad) {
  EXPECT_EQ(platform::loadLibrary(nullptr), nullptr);
  EXPECT_EQ(platform::loadLibrary(""), nullptr);
  EXPECT_EQ(platform::bindSymbol(nullptr, "probeTag"), nullptr);
  platform::freeLibrary(nullptr);
  void* h = load(place(dir.path()).string());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(platform::bindSymbol(h, nullptr), nullptr);
  EXPECT_EQ(platform::bindSymbol(h, "noSuchExport"), nullptr);
  // Names of the libraries it depends on are not its exports.
  ASSERT_NE(dlsym(h, "malloc"), nullptr);
  EXPECT_EQ(platform::bindSymbol(h, "malloc"), nullptr);
  auto tag = reinterpret_cast<int (*)()>(platform::bindSymbol(h, "probeTag"));
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag(), 42);
}

TEST(FileMapping, MapsTheWholeFileReadOnly) {
  TempDir dir;
  std::string bytes = "idx\0\x01\xFF";
  bytes += std::string(10000, 'k');
  writeFile(dir / "a.idx", bytes);
  platform::FileMapping m;
  ASSERT_EQ(m.open((dir / "a.idx").c_str()), platform::MapError::none);
  ASSERT_TRUE(m.isOpen());
  ASSERT_EQ(m.size(), bytes.size());
  EXPECT_EQ(std::memcmp(m.data(), bytes.data(), bytes.size()), 0);

  platform::FileMapping moved(std::move(m));
  EXPECT_FALSE(m.isOpen());
  EXPECT_EQ(m.size(), 0u);
  EXPECT_TRUE(moved.isOpen());
  EXPECT_EQ(moved.data()[6], 'k');

  platform::FileMapping other;
  other = std::move(moved);
  EXPECT_FALSE(moved.isOpen());
  EXPECT_EQ(other.size(), bytes.size());
  other.close();
  EXPECT_FALSE(other.isOpen());
  EXPECT_EQ(other.data(), nullptr);
  other.close();
}

TEST(FileMapping, ErrorCodes) {
  TempDir dir;
  writeFile(dir / "empty.idx", "");
  writeFile(dir / "good.idx", "x");
  fs::create_directory(dir / "folder.idx");
  ASSERT_EQ(mkfifo((dir / "fifo.idx").c_str(), 0600), 0);  // must not wait for a writer
  // Sparse: positions in the file are signed 32-bit, so 2 GiB is one byte too many.
  writeFile(dir / "huge.idx", "");
  fs::resize_file(dir / "huge.idx", 0x80000000u);
  struct Case {
    fs::path path;
    platform::MapError error;
    int code;
  };
  for (const Case& c : {Case{dir / "missing.idx", platform::MapError::open, 7},
                        Case{dir / "empty.idx", platform::MapError::mapping, 8},
                        Case{dir / "folder.idx", platform::MapError::mapping, 8},
                        Case{dir / "fifo.idx", platform::MapError::mapping, 8},
                        Case{dir / "huge.idx", platform::MapError::mapping, 8}}) {
    platform::FileMapping m;
    // A failed open leaves nothing of an earlier mapping behind.
    ASSERT_EQ(m.open((dir / "good.idx").c_str()), platform::MapError::none);
    platform::MapError e = m.open(c.path.c_str());
    EXPECT_EQ(e, c.error) << c.path;
    EXPECT_EQ(static_cast<int>(e), c.code) << c.path;
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(m.size(), 0u);
  }
  platform::FileMapping m;
  EXPECT_EQ(m.open(nullptr), platform::MapError::open);
}

TEST(FindFiles, MatchesThePatternSorted) {
  TempDir dir;
  for (const char* n : {"b.idx", "a.idx", "c.txt", "ab.idx", ".hidden.idx"}) writeFile(dir / n, "");
  fs::create_directory(dir / "sub");
  writeFile(dir / "sub" / "d.idx", "");
  std::string d = dir.path().string() + "/";
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::findFiles(d + "*.idx"), (V{d + "a.idx", d + "ab.idx", d + "b.idx"}));
  EXPECT_EQ(platform::findFiles(d + "?.idx"), (V{d + "a.idx", d + "b.idx"}));
  EXPECT_EQ(platform::findFiles(d + "c.txt"), (V{d + "c.txt"}));
  EXPECT_EQ(platform::findFiles(d + "*/*.idx"), (V{d + "sub/d.idx"}));
  EXPECT_TRUE(platform::findFiles(d + "*.lng").empty());
  EXPECT_TRUE(platform::findFiles(d + "none/*").empty());
  EXPECT_TRUE(platform::findFiles("").empty());
  // Only '*' and '?' are wildcards: brackets and backslashes are parts of names.
  for (const char* n : {"b[1].idx", "c\\d.idx"}) writeFile(dir / n, "");
  EXPECT_EQ(platform::findFiles(d + "b[1].idx"), (V{d + "b[1].idx"}));
  EXPECT_EQ(platform::findFiles(d + "c\\d.idx"), (V{d + "c\\d.idx"}));
  EXPECT_TRUE(platform::findFiles(d + "[ab].idx").empty());

  dir.enter();
  EXPECT_EQ(platform::findFiles("*.txt"), (V{"c.txt"}));
}

TEST(CurrentDir, SetAndRead) {
  TempDir dir;
  dir.enter();
  fs::create_directory(dir / "inner");
  ASSERT_TRUE(platform::setCurrentDir((dir / "inner").string()));
  EXPECT_TRUE(fs::equivalent(platform::currentDir(), dir / "inner"));
  EXPECT_FALSE(platform::setCurrentDir((dir / "missing").string()));
  EXPECT_FALSE(platform::setCurrentDir(""));
  EXPECT_TRUE(fs::equivalent(platform::currentDir(), dir / "inner"));
}

TEST(FolderPath, AbsoluteNormalWithOneTrailingSlash) {
  TempDir dir;
  dir.enter();
  const std::string here = platform::currentDir();
  const std::pair<std::string, std::string> cases[] = {{"/usr/lib/../bin", "/usr/bin/"},
                                                       {"/usr/bin/", "/usr/bin/"},
                                                       {"/", "/"},
                                                       {"a/./b/..", here + "/a/"},
                                                       {".", here + "/"}};
  for (const auto& [dirName, want] : cases)
    EXPECT_EQ(platform::folderPath(dirName), want) << dirName;
}

TEST(TempDir, FromTmpdirWithATrailingSlash) {
  const std::pair<const char*, std::string> cases[] = {
      {"/var/tmp", "/var/tmp/"}, {"/var/tmp/", "/var/tmp/"}, {"", "/tmp/"}, {nullptr, "/tmp/"}};
  for (auto [env, want] : cases) {
    if (env) {
      setenv("TMPDIR", env, 1);
    } else {
      unsetenv("TMPDIR");
    }
    EXPECT_EQ(platform::tempDir(), want) << (env ? env : "(unset)");
  }
}

TEST(UniqueTempFile, NewPrivateFilesNamedFromThePrefix) {
  TempDir dir;
  const std::regex shape("vlr[0-9A-F]+\\.tmp");
  std::set<std::string> seen;
  for (std::string d : {dir.path().string(), dir.path().string() + "/"}) {
    for (int i = 0; i < 50; ++i) {
      std::string path = platform::uniqueTempFile(d, "vlrc.");
      ASSERT_FALSE(path.empty());
      fs::path p(path);
      EXPECT_TRUE(fs::equivalent(p.parent_path(), dir.path())) << path;
      EXPECT_TRUE(std::regex_match(p.filename().string(), shape)) << path;
      EXPECT_TRUE(seen.insert(path).second) << "returned twice: " << path;
      struct stat st;
      ASSERT_EQ(stat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
      EXPECT_EQ(st.st_size, 0);
    }
  }
  // A prefix shorter than three characters is used whole.
  EXPECT_TRUE(
      std::regex_match(fs::path(platform::uniqueTempFile(dir.path(), "x")).filename().string(),
                       std::regex("x[0-9A-F]+\\.tmp")));
  EXPECT_EQ(platform::uniqueTempFile((dir / "missing").string(), "vlrc."), "");
}

// Every name but one is taken: the free one is found, no existing file is touched, and
// with none left the call gives up instead of reusing a name.
TEST(UniqueTempFile, NeverAnExistingFile) {
  TempDir dir;
  const std::string d = dir.path().string() + "/";
  const std::string freeName = d + "vlr1234.tmp";
  std::vector<std::string> marked;  // a sample of the taken names, with content
  for (unsigned n = 0; n <= 0xFFFF; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vlr%X.tmp", n);
    std::string path = d + name;
    if (path == freeName) continue;
    if (n % 4096 == 0 || n == 0xFFFF) {
      writeFile(path, "keep");
      marked.push_back(path);
    } else {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
      ASSERT_GE(fd, 0) << path;
      ::close(fd);
    }
  }
  EXPECT_EQ(platform::uniqueTempFile(d, "vlrc."), freeName);
  EXPECT_EQ(platform::uniqueTempFile(d, "vlrc."), "");
  for (const std::string& path : marked) EXPECT_EQ(testsupport::readFile(path), "keep") << path;
  size_t count = 0;
  for (auto it = fs::directory_iterator(dir.path()); it != fs::directory_iterator(); ++it) ++count;
  EXPECT_EQ(count, 0x10000u);
}

// The parts make the new file in order, through a link to a file that does not exist
// yet; a target that is no regular file stays, with the cause said and no temporary
// file left in its folder.
TEST(ReplaceFile, WritesThePartsThroughLinksAndLeavesOtherTargetsAlone) {
  testsupport::TempDir dir;
  std::filesystem::create_symlink("real.txt", dir / "link.txt");
  ASSERT_TRUE(platform::replaceFile((dir / "link.txt").string(), {"one ", "", "two"}));
  EXPECT_EQ(testsupport::readFile(dir / "real.txt"), "one two");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));

  std::filesystem::create_directory(dir / "folder");
  std::string error;
  EXPECT_FALSE(platform::replaceFile((dir / "folder").string(), {"x"}, &error));
  EXPECT_EQ(error, "not a regular file");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
  EXPECT_FALSE(platform::replaceFile((dir / "no-folder" / "a").string(), {"x"}, &error));
  EXPECT_NE(error.find("cannot create a temporary file"), std::string::npos) << error;
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 3u);  // link.txt, real.txt, folder
}

// A replacement killed before its rename leaves its temporary file; the next
// replacement of the same file removes it, and only it: not the temporary of a
// replacement under way (locked), nor names of other files or of other shapes.
TEST(ReplaceFile, RemovesTheTemporariesOfEarlierReplacementsThatDied) {
  testsupport::TempDir dir;
  const std::vector<std::string> stale = {".a.txt.AbC123", "a.txt.tmp-Zz9yX8"};
  const std::vector<std::string> kept = {".a.txt.AbC12",  ".a.txt.AbC1234", ".a.txt.Ab-123",
                                         ".b.txt.AbC123", "a.txt.AbC123",   ".a.txt.LoCk01"};
  for (const auto& name : stale) writeFile(dir / name, "half");
  for (const auto& name : kept) writeFile(dir / name, "other");
  // One that a replacement under way holds.
  const int held = ::open((dir / ".a.txt.LoCk01").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ASSERT_TRUE(platform::replaceFile((dir / "a.txt").string(), {"new"}));
  EXPECT_EQ(testsupport::readFile(dir / "a.txt"), "new");
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(testsupport::readFile(dir / name), "other") << name;
  ::close(held);
}

}  // namespace
