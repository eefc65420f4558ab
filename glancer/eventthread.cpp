#include "glancer/eventthread.h"

#include <QMetaObject>

namespace {
// How long a wait lasts before the thread looks whether it is to stop.
constexpr int stopCheckMs = 100;
}  // namespace

TEventThread::TEventThread(THandler h, QObject* parent) : QThread(parent), handler(std::move(h)) {
  CtrlCCEvent = platform::NamedEvent::open("MFGlancerCtrlCC", &error);
  if (CtrlCCEvent) CtrlInsInsEvent = platform::NamedEvent::open("MFGlancerCtrlInsIns", &error);
  if (Valid()) start();
}

TEventThread::~TEventThread() { Stop(); }

void TEventThread::SetCtrlCC(bool enabled) {
  std::lock_guard guard(Lock);
  CtrlCCEnabled = enabled;
}

void TEventThread::SetCtrlInsIns(bool enabled) {
  std::lock_guard guard(Lock);
  CtrlInsInsEnabled = enabled;
}

void TEventThread::Stop() {
  {
    std::lock_guard guard(handOver);
    stopping = true;
  }
  handled.notify_all();
  wait();
}

void TEventThread::run() {
  while (!stopping) {
    int which = platform::waitAny(*CtrlCCEvent, *CtrlInsInsEvent, stopCheckMs);
    if (which < 0) continue;
    RunInMainThread(which == 0 ? TChord::CtrlCC : TChord::CtrlInsIns);
    (which == 0 ? CtrlCCEvent : CtrlInsInsEvent)->reset();
  }
}

void TEventThread::RunInMainThread(TChord chord) {
  {
    std::lock_guard guard(handOver);
    pending = true;
  }
  // Queued to this object, which lives in the main thread; a call still queued when
  // the object is destroyed is dropped with it.
  QMetaObject::invokeMethod(
      this,
      [this, chord] {
        HandleChord(chord);
        {
          std::lock_guard guard(handOver);
          pending = false;
        }
        handled.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(handOver);
  handled.wait(lock, [this] { return !pending || stopping; });
}

void TEventThread::HandleChord(TChord chord) {
  if (stopping) return;
  bool enabled;
  {
    // The flag is read under the lock, but the handler runs outside it: a handler that
    // spins an event loop (the clipboard does) may meet a settings change, which
    // takes the lock again in this same thread.
    std::lock_guard guard(Lock);
    enabled = chord == TChord::CtrlCC ? CtrlCCEnabled : CtrlInsInsEnabled;
  }
  if (enabled && handler) handler(chord);
}
