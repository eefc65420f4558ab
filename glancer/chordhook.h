// TChordHook: GlancerDll and the system-wide keyboard hook it provides the procedure
// of, installed at start-up and removed at shutdown.
#pragma once

#include <memory>

#include "bindings/glancerdll.h"
#include "platform/x11/keyhook.h"

class TChordHook {
 public:
  TChordHook() = default;
  ~TChordHook() { Remove(); }
  TChordHook(const TChordHook&) = delete;
  TChordHook& operator=(const TChordHook&) = delete;

  // Loads GlancerDll, resolves setHook and then kbdProc, installs kbdProc as the
  // keyboard hook of the whole desktop and calls setHook(hookHandle, 17, 81). False,
  // with nothing left loaded, at the first step that fails.
  bool Install(const char* fileName = "GlancerDll.dll");
  // Removes the hook, then unloads GlancerDll. Nothing happens when nothing is installed.
  void Remove();

  bool Installed() const { return Hook != nullptr; }
  // The hook handle given to setHook; 0 when not installed.
  int HookHandle() const { return Hook ? Hook->id() : 0; }

 private:
  Vellum::TGlancerDll Dll;
  std::unique_ptr<platform::x11::KeyboardHook> Hook;
};
