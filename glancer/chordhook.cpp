#include "glancer/chordhook.h"

bool TChordHook::Install(const char* fileName) {
  Remove();
  if (!Dll.Load(fileName) || !Dll.setHook || !Dll.kbdProc) {
    Dll.Close();
    return false;
  }
  Hook = platform::x11::KeyboardHook::start(Dll.kbdProc);
  if (!Hook) {
    Dll.Close();
    return false;
  }
  Dll.setHook(Hook->id(), 17, 81);
  return true;
}

void TChordHook::Remove() {
  // The hook's thread calls into the library: it ends before the library goes.
  Hook.reset();
  Dll.Close();
}
