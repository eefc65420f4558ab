// TEventThread: waits for the two named events that GlancerDll signals when it has
// recognised a key chord, and hands each chord to a handler on the main thread.
//
// The thread waits on "MFGlancerCtrlCC" and "MFGlancerCtrlInsIns" (Ctrl+C+C first
// when both are set), runs the handler in the thread that made this object and waits
// until it has returned, then resets the event: a chord that arrives while its
// handler runs is absorbed by that reset. A chord switched off by SetCtrlCC(false) or
// SetCtrlInsIns(false) is waited for and reset all the same, and its handler is not
// called. Stop (also run by the destructor) ends the thread within a tenth of a
// second; the thread never outlives the object.
#pragma once

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/events.h"

enum class TChord { CtrlCC, CtrlInsIns };

class TEventThread : public QThread {
 public:
  using THandler = std::function<void(TChord)>;

  // Creates (or opens) both events and starts the thread. When an event cannot be
  // opened the thread does not start: Valid() is false and Error() says why.
  explicit TEventThread(THandler handler, QObject* parent = nullptr);
  ~TEventThread() override;

  bool Valid() const { return CtrlCCEvent && CtrlInsInsEvent; }
  const std::string& Error() const { return error; }

  void SetCtrlCC(bool enabled);
  void SetCtrlInsIns(bool enabled);

  // Ends the thread and returns once it has ended. Main thread only.
  void Stop();

 protected:
  void run() override;

 private:
  // In the main thread: the handler, if the chord is switched on.
  void HandleChord(TChord chord);
  // In the thread: hands the chord over and waits until it is handled or Stop is called.
  void RunInMainThread(TChord chord);

  std::mutex Lock;  // guards the two flags
  bool CtrlCCEnabled = true;
  bool CtrlInsInsEnabled = true;
  std::unique_ptr<platform::NamedEvent> CtrlCCEvent;
  std::unique_ptr<platform::NamedEvent> CtrlInsInsEvent;

  THandler handler;
  std::string error;
  std::atomic<bool> stopping{false};
  std::mutex handOver;  // guards pending
  std::condition_variable handled;
  bool pending = false;
};
