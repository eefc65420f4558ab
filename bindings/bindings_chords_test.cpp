// The binding classes load their libraries by the programs' names and bind by export
// name; what they bind works.
#include <cstdlib>
#include <filesystem>

#include "bindings/glancerdll.h"
#include "bindings/mcrdll.h"
#include "platform/events.h"
#include "testsupport.h"

namespace {

using testsupport::binDir;

TEST(McrBinding, LoadsByTheProgramsNameAndReduces) {
  Vellum::TMcrDll mcr;
  ASSERT_EQ(mcr.Load("mcr.dll"), 1);
  ASSERT_TRUE(mcr.mcr_open && mcr.mcr_normalize && mcr.mcr_close);
  void* h = mcr.mcr_open((binDir() / "zal.mcr").c_str());
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(mcr.mcr_normalize(h, "went"), "go");
  mcr.mcr_close(h);

  // A failed load leaves no slot of the library loaded before.
  EXPECT_EQ(mcr.Load("NoSuchLibrary.dll"), 0);
  EXPECT_EQ(mcr.Loaded, 0);
  EXPECT_FALSE(mcr.mcr_open || mcr.mcr_normalize || mcr.mcr_close);
}

TEST(GlancerDllBinding, LoadsByTheProgramsNameAndSignals) {
  testsupport::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  Vellum::TGlancerDll dll;
  ASSERT_EQ(dll.Load("GlancerDll.dll"), 1);
  ASSERT_TRUE(dll.setHook && dll.kbdProc);
  dll.setHook(1, 17, 81);
  for (unsigned long vk : {17ul, 67ul, 67ul}) EXPECT_EQ(dll.kbdProc(0, vk, 1), 0);
  auto cc = platform::NamedEvent::open("MFGlancerCtrlCC");
  ASSERT_TRUE(cc);
  EXPECT_TRUE(cc->isSet());

  EXPECT_EQ(dll.Close(), 1);
  EXPECT_FALSE(dll.setHook || dll.kbdProc);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
