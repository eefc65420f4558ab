// From the key press that completes Ctrl+C+C to the named event being set: the keys
// go through the X server (XTEST), the RECORD hook and GlancerDll.so. Run under
// xvfb-run -a.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/events.h"
#include "platform/x11/fakekeys.h"
#include "platform/x11/keyhook.h"
#include "vellum/glancerdll.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_KeyPressToEventSet(benchmark::State& state) {
  char folder[] = "/tmp/chord-bench-XXXXXX";
  if (!mkdtemp(folder)) return state.SkipWithError("no temporary folder");
  setenv("XDG_RUNTIME_DIR", folder, 1);
  void* lib = platform::loadLibrary(LEXARO_BIN_DIR "/GlancerDll.so");
  auto kbdProc = reinterpret_cast<GlancerKbdProc>(platform::bindSymbol(lib, "kbdProc"));
  auto setHook = reinterpret_cast<GlancerSetHook>(platform::bindSymbol(lib, "setHook"));
  auto keys = platform::x11::FakeKeyboard::open();
  auto hook = kbdProc ? platform::x11::KeyboardHook::start(kbdProc) : nullptr;
  auto cc = platform::NamedEvent::open("MFGlancerCtrlCC");
  auto other = platform::NamedEvent::open("MFGlancerCtrlInsIns");
  if (!setHook || !keys || !hook || !cc || !other) {
    state.SkipWithError("needs GlancerDll.so and an X server with RECORD and XTEST");
  } else {
    setHook(hook->id(), 17, 81);
    std::vector<double> samples;
    for (auto _ : state) {
      keys->key("Control_L", true);
      keys->key("c", true);
      keys->key("c", false);
      keys->sync();
      auto start = Clock::now();
      keys->key("c", true);
      // The server passes recorded keys on when it next writes to a client; with no
      // window to take the keys here, our round trip is that write.
      keys->sync();
      int got = platform::waitAny(*cc, *other, 2000);
      auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      state.SetIterationTime(elapsed);
      samples.push_back(elapsed * 1e6);
      keys->key("c", false);
      keys->key("Control_L", false);
      keys->sync();
      cc->reset();
      if (got != 0) {
        state.SkipWithError("the chord was not signalled");
        break;
      }
    }
    if (!samples.empty()) {
      std::sort(samples.begin(), samples.end());
      state.counters["median_us"] = samples[samples.size() / 2];
      state.counters["max_us"] = samples.back();
    }
  }
  hook.reset();
  cc.reset();
  other.reset();
  platform::freeLibrary(lib);
  std::filesystem::remove_all(folder);
  unsetenv("XDG_RUNTIME_DIR");
}
BENCHMARK(BM_KeyPressToEventSet)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
