// Damaged files: whatever the bytes say, every lookup ends, stays inside the file and
// hands back a well-formed list. Run under the sanitizers, a read outside the file or
// a deep recursion fails the test; a cycle that is not bounded runs into the timeout.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "keyscan_client.h"

namespace {

using kstest::Entry;
using kstest::keys;
using kstest::rawBody;
using kstest::rawNode;
using kstest::rawNodeSize;
using kstest::rec;
using kstest::take;
using Strings = std::vector<std::string>;

class Damaged : public ::testing::TestWithParam<bool> {
 protected:
  // In the folder, so that the log written at unload stays out of the build tree.
  void SetUp() override {
    dir.enter();
    ks.useMapping(GetParam());
  }

  // Opens bytes as an index; 0 when it could not be opened.
  int open(const std::string& bytes) {
    return ks.openIndex(kstest::writeIndex(dir, "damaged.idx", bytes).c_str());
  }

  // Runs every lookup on a few prefixes; checks what a result may hold given the file
  // size: at most one entry per byte, keys at most 255 bytes beginning with the
  // prefix, texts no longer than the file. Returns every entry.
  std::vector<Entry> everyLookup(int h, size_t fileSize, const Strings& prefixes) {
    std::vector<Entry> all;
    for (const auto& p : prefixes) {
      SCOPED_TRACE("prefix \"" + p + "\"");
      const char* q = p.c_str();
      std::vector<std::vector<Entry>> results = {
          take(ks.id_readByKey(h, q)),
          take(ks.id_readByPartialKey(h, q)),
          take(ks.id_queryByPartialKey(h, q)),
          take(ks.id_readByPartialKeyLimited(h, q, 3)),
          take(ks.id_queryByPartialKeyLimited(h, q, 3)),
          take(ks.id_readByPartialKeyLimited(h, q, 0)),
          take(ks.id_queryByPartialKeyLimited(h, q, 0)),
      };
      for (const auto& list : results) {
        EXPECT_LE(list.size(), fileSize + 1);
        for (const auto& e : list) {
          EXPECT_LE(e.key.size(), 255u);
          EXPECT_GE(e.key.size(), p.size());
          EXPECT_LE(e.text.size(), fileSize);
          all.push_back(e);
        }
      }
      EXPECT_LE(results[3].size(), 3u);
      EXPECT_LE(results[4].size(), 3u);
    }
    return all;
  }

  testsupport::TempDir dir;
  kstest::Keyscan ks;
};

const Strings kPrefixes = {"a", "ab", "abc", "b", "x", std::string(255, 'a'), "\x01", "\xFF"};

std::string wellFormed() {
  idxw::IndexWriter w;
  for (const char* k : {"a", "ab", "abc", "abd", "b", "ba", "xyz"}) {
    w.addRecord(k, 1, 0, std::string("body of ") + k);
  }
  w.addRecord("ab", 0, 3, "second");
  w.addMetadata("OPTIONS.CaseSensitive", "1");
  return w.build();
}

TEST_P(Damaged, NotAnIndex) {
  std::vector<std::string> files = {
      "plain text, not an index at all\r\nsecond line\n",
      std::string(64, '\xFF'),
      std::string(1, '\x05'),
      std::string(300, ';'),             // header lines without end
      ";name-without-equals\n;=\n;a=b",  // header only
  };
  std::mt19937 rng(42);
  for (int i = 0; i < 8; ++i) {
    std::string bytes(static_cast<size_t>(16 + 97 * i), '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    files.push_back(bytes);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const int h = open(files[i]);
    ASSERT_GT(h, 0);  // content is not checked at opening
    everyLookup(h, files[i].size(), kPrefixes);
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
}

TEST_P(Damaged, TruncatedAtEveryLength) {
  const std::string full = wellFormed();
  for (size_t len = 0; len <= full.size(); ++len) {
    SCOPED_TRACE("length " + std::to_string(len));
    const std::string cut = full.substr(0, len);
    const int h = open(cut);
    if (len == 0 && GetParam()) {
      EXPECT_EQ(h, 0);  // an empty file cannot be mapped
      continue;
    }
    ASSERT_GT(h, 0);
    const auto all = everyLookup(h, cut.size(), kPrefixes);
    // Every text handed out is a piece of the file.
    for (const auto& e : all) {
      if (!e.text.empty()) {
        EXPECT_NE(cut.find(e.text), std::string::npos) << e;
      }
    }
    if (len == full.size()) {
      EXPECT_EQ(take(ks.id_readByKey(h, "ab")),
                (std::vector<Entry>{rec(1, 0, "ab", "body of ab"), rec(0, 3, "ab", "second")}));
      EXPECT_EQ(keys(ks.id_queryByPartialKey(h, "a")), (Strings{"a", "ab", "abc", "abd"}));
    }
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
}

// root -> 'a' (records) with children 'b' (offset past the end) and 'c' (fine).
TEST_P(Damaged, OffsetsPastTheEnd) {
  for (uint32_t bad : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0u}) {
    SCOPED_TRACE("offset " + std::to_string(bad));
    const uint32_t a = rawNodeSize(0, 1);
    const uint32_t c = a + rawNodeSize(2, 2);
    const uint32_t body = c + rawNodeSize(1, 0);
    const uint32_t end = body + 4 + 4;
    std::string bytes = rawNode(4, {}, {{'a', a}});
    // Bodies: one past the end, one fine.
    bytes += rawNode(1, {{1, 0, bad == 0 ? end : bad}, {1, 1, body}},
                     {{'b', bad ? bad : end}, {'c', c}});
    bytes += rawNode(1, {{1, 0, body}}, {});
    bytes += rawBody("good");
    ASSERT_EQ(bytes.size(), end);
    const int h = open(bytes);
    ASSERT_GT(h, 0);
    everyLookup(h, bytes.size(), {"a", "ab", "ac", "abz"});
    EXPECT_EQ(keys(ks.id_readByKey(h, "ac")), (Strings{"ac"}));
    auto aRecords = take(ks.id_readByKey(h, "a"));
    ASSERT_FALSE(aRecords.empty());
    EXPECT_EQ(aRecords.back(), rec(1, 1, "a", "good"));
    EXPECT_EQ(ks.id_readByKey(h, "ab"), nullptr);
    Strings q = keys(ks.id_queryByPartialKey(h, "a"));
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.front(), "a");
    EXPECT_EQ(q.back(), "ac");
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
}

// A body length beyond the file, and a huge record count: ends without reading past
// the file or walking billions of entries.
TEST_P(Damaged, HugeLengthsAndCounts) {
  {
    // The first body claims almost 4 GiB; the second is fine.
    const uint32_t a = rawNodeSize(0, 1);
    const uint32_t body = a + rawNodeSize(2, 0);
    std::string bytes = rawNode(4, {}, {{'a', a}});
    bytes += rawNode(1, {{1, 0, body}, {1, 0, body + 8}}, {});
    std::string huge = rawBody("head");
    kstest::poke32(huge, 0, 0xFFFFFFF0u);
    bytes += huge;
    bytes += rawBody("ok");
    const int h = open(bytes);
    ASSERT_GT(h, 0);
    everyLookup(h, bytes.size(), {"a"});
    auto records = take(ks.id_readByKey(h, "a"));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), rec(1, 0, "a", "ok"));
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
  // recordCount 0xFFFFFFFF with two entries present: the walk stops at the end of the
  // file instead of going through four billion entries.
  for (uint8_t flags : {1, 5}) {
    const uint32_t k = rawNodeSize(0, 1);
    const uint32_t body = k + rawNodeSize(2, 1);
    std::string bytes = rawNode(4, {}, {{'k', k}});
    bytes += rawNode(flags, {{1, 0, body}, {1, 2, body}}, {{'z', 0}}, 0xFFFFFFFFu);
    bytes += rawBody("hb");
    const int h = open(bytes);
    ASSERT_GT(h, 0);
    everyLookup(h, bytes.size(), {"k", "kz"});
    auto records = take(ks.id_readByKey(h, "k"));
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0], rec(1, 0, "k", "hb"));
    EXPECT_EQ(records[1], rec(1, 2, "k", "hb"));
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
}

// Child offsets that lead back to an ancestor: to the root, to the node itself, and a
// node whose two children both lead back to the root (a walk that doubles per level).
TEST_P(Damaged, CyclesEnd) {
  struct Case {
    const char* label;
    std::string bytes;
  };
  std::vector<Case> cases;
  {
    const uint32_t a = rawNodeSize(0, 1);
    const uint32_t body = a + rawNodeSize(1, 1);
    std::string s = rawNode(4, {}, {{'a', a}});
    s += rawNode(1, {{1, 0, body}}, {{'a', 0}});  // "aa" is the root again
    s += rawBody("loop");
    cases.push_back({"backToRoot", s});
  }
  {
    const uint32_t a = rawNodeSize(0, 1);
    const uint32_t body = a + rawNodeSize(1, 2);
    std::string s = rawNode(4, {}, {{'a', a}});
    s += rawNode(5, {{1, 0, body}}, {{'b', a}, {'c', a}});  // itself, twice
    s += rawBody("self");
    cases.push_back({"selfTwice", s});
  }
  {
    std::string s = rawNode(5, {{1, 0, 0}}, {{'a', 0}, {'b', 0}, {'c', 0}});
    cases.push_back({"rootOnly", s});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const int h = open(c.bytes);
    ASSERT_GT(h, 0);
    const Strings prefixes = {
        "a", "aa", "ab", "abcb", std::string(200, 'a'), std::string(255, 'b')};
    everyLookup(h, c.bytes.size(), prefixes);
    EXPECT_EQ(ks.id_closeIndex(h), 1);
  }
  // The exact walk follows the cycle like any other path, up to 255 bytes.
  const int h = open(cases[0].bytes);
  EXPECT_EQ(keys(ks.id_readByKey(h, std::string(255, 'a').c_str())),
            (Strings{std::string(255, 'a')}));
}

// A well-formed chain deeper than a key can be: the walk stops at 255 bytes.
TEST_P(Damaged, ChainDeeperThanAKey) {
  const int depth = 400;
  std::string s;
  const uint32_t nodeSize = rawNodeSize(1, 1);
  const uint32_t body = rawNodeSize(0, 1) + depth * nodeSize;
  s += rawNode(4, {}, {{'d', static_cast<uint32_t>(s.size() + rawNodeSize(0, 1))}});
  for (int i = 0; i < depth; ++i) {
    s += rawNode(1, {{1, 0, body}}, {{'d', static_cast<uint32_t>(s.size() + nodeSize)}});
  }
  s += rawBody("deep");
  const int h = open(s);
  ASSERT_GT(h, 0);
  const auto q = keys(ks.id_queryByPartialKey(h, "d"));
  ASSERT_FALSE(q.empty());
  EXPECT_LE(q.back().size(), 255u);
  EXPECT_EQ(q.size(), q.back().size());
  EXPECT_EQ(keys(ks.id_readByKey(h, std::string(255, 'd').c_str())),
            (Strings{std::string(255, 'd')}));
  everyLookup(h, s.size(), {"d", std::string(254, 'd')});
}

// Records that all point at one body claiming 0xFFFFFFFF bytes: one read hands out no
// more text than the file can justify, and the damage is logged with the file's name.
TEST_P(Damaged, SharedBodyClaimingMoreThanTheFile) {
  idxw::IndexWriter w;
  const auto shared = w.addBody("x");
  for (int i = 0; i < 200; ++i) w.addRecord("a", 1, 0, shared);
  w.addRecord("pad", 1, 0, std::string(1 << 20, 'p'));
  std::string bytes = w.build();
  const size_t body = bytes.find(std::string("\x01\x00\x00\x00x", 5));
  ASSERT_NE(body, std::string::npos);
  bytes.replace(body, 4, "\xFF\xFF\xFF\xFF");
  const int h = open(bytes);
  ASSERT_NE(h, 0);
  for (const auto& list : {take(ks.id_readByKey(h, "a")), take(ks.id_readByPartialKey(h, "a"))}) {
    size_t total = 0;
    for (const auto& e : list) total += e.text.size();
    EXPECT_GT(total, 0u);
    EXPECT_LE(total, 16 * bytes.size() + 65536);
  }
  // The other keys read as before.
  EXPECT_EQ(take(ks.id_readByKey(h, "pad")).at(0).text.size(), size_t{1} << 20);
  ks.lib.unload();
  const std::string log = testsupport::readFile(dir / "errors.log");
  EXPECT_NE(log.find("Code: (40)\tDescription: (damaged index "), std::string::npos) << log;
  EXPECT_NE(log.find("damaged.idx"), std::string::npos) << log;
}

// A dictionary replaced in place while it is open ("cp new.idx old.idx"): the file is
// cut to nothing and a smaller one written into it. Every lookup then finds nothing or
// what the old file held, and the process goes on.
TEST_P(Damaged, FileCutAndRewrittenWhileOpen) {
  idxw::IndexWriter old;
  Strings probes;
  for (int i = 0; i < 3000; ++i) {
    const std::string key = "key" + std::to_string(i);
    old.addRecord(key, 1, 0, "old article " + std::to_string(i) + std::string(60, '.'));
    if (i % 97 == 0) probes.push_back(key);
  }
  const std::string path = kstest::writeIndex(dir, "live.idx", old.build());
  const int h = ks.openIndex(path.c_str());
  ASSERT_NE(h, 0);
  ASSERT_EQ(take(ks.id_readByKey(h, "key2999")).size(), 1u);

  idxw::IndexWriter small;
  small.addRecord("zz", 1, 0, "new");
  const std::string replacement = small.build();
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, replacement.data(), replacement.size()),
            static_cast<ssize_t>(replacement.size()));
  ::close(fd);

  for (int round = 0; round < 2; ++round) {
    for (const auto& key : probes) {
      SCOPED_TRACE(key);
      const auto found = take(ks.id_readByKey(h, key.c_str()));
      if (!found.empty()) {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text.substr(0, 12), "old article ");
      }
      for (const auto& e : take(ks.id_queryByPartialKeyLimited(h, key.c_str(), 10))) {
        EXPECT_EQ(e.key.substr(0, key.size()), key);
      }
    }
  }
  EXPECT_EQ(ks.id_closeIndex(h), 1);
  const int again = ks.openIndex(path.c_str());
  ASSERT_NE(again, 0);
  EXPECT_EQ(take(ks.id_readByKey(again, "zz")), std::vector<Entry>{rec(1, 0, "zz", "new")});
}

// A bus error that is not a read of an index goes where it went before: to a handler
// installed earlier, or, with none, it ends the process.
TEST(KeyscanDamaged, ForeignBusErrorsAreNotSwallowed) {
  testsupport::TempDir dir;
  idxw::IndexWriter w;
  w.addRecord("a", 1, 0, "x");
  const std::string index = kstest::writeIndex(dir, "a.idx", w.build());
  const std::string other = kstest::writeIndex(dir, "other.bin", std::string(8192, 'o'));

  auto child = [&](bool ownHandler) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    alarm(20);
    if (ownHandler) std::signal(SIGBUS, [](int) { _exit(42); });
    {
      kstest::Keyscan ks;
      ks.useMapping(true);
      if (ks.openIndex(index.c_str()) == 0) _exit(3);
      const int fd = ::open(other.c_str(), O_RDWR);
      auto* p =
          static_cast<volatile const char*>(mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0));
      if (p == MAP_FAILED || ::ftruncate(fd, 0) != 0) _exit(4);
      const char c = p[4096];
      (void)c;
    }
    _exit(0);
  };
  int status = 0;
  ASSERT_EQ(waitpid(child(true), &status, 0) > 0, true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
  ASSERT_EQ(waitpid(child(false), &status, 0) > 0, true);
  // Ended by the signal, or by the sanitizer's report of it.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) ||
              (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 42 &&
               WEXITSTATUS(status) < 3))
      << status;
}

INSTANTIATE_TEST_SUITE_P(Keyscan, Damaged, ::testing::Values(false, true), kstest::readerName);

}  // namespace
