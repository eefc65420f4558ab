// TChordSource: everything that asks Glancer to look the clipboard up, without a
// window. The keyboard hook (TChordHook) with its event thread for the key chords,
// and the named event that `Glancer --lookup-clipboard` signals. Both call one
// handler on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class TChordHook;
class TEventThread;
namespace platform {
class NamedEvent;
}

class TChordSource {
 public:
  using THandler = std::function<void()>;

  TChordSource();
  // Stop.
  ~TChordSource();
  TChordSource(const TChordSource&) = delete;
  TChordSource& operator=(const TChordSource&) = delete;

  // Installs the hook from library and, when that succeeds, starts the event thread
  // that runs onChord for each chord. True when the chords are available; when they
  // are not because their named events cannot be used, EventError says why.
  bool Install(const std::string& library, THandler onChord);
  bool Available() const { return available; }
  const std::string& EventError() const { return eventError; }
  // Watches the named event; each signal resets it and runs onCommand. False, with
  // *error saying why, when the event cannot be opened.
  bool WatchCommand(const std::string& eventName, THandler onCommand, std::string* error = nullptr);
  // Switches the two chords on or off (nothing without the event thread).
  void SetChords(bool ctrlCC, bool ctrlInsIns);
  // Ends the event thread, removes the hook and stops watching the command.
  void Stop();

 private:
  std::unique_ptr<TChordHook> hook;
  std::unique_ptr<TEventThread> eventThread;
  struct TCommand {
    std::unique_ptr<platform::NamedEvent> Event;
    std::unique_ptr<QSocketNotifier> Notifier;
  };
  std::vector<TCommand> commands;
  std::string eventError;
  bool available = false;
};
