/*
 * Gathers the two ways Glancer is asked to look the clipboard up and runs a handler for each.
 * Install() loads the keyboard hook and starts the event thread that reports chords;
 * WatchCommand() ties a named event's descriptor to a Qt socket notifier. Stop(), also run by the
 * destructor, ends the event thread first, then removes the hook, then drops the watched events.
 */
#include "glancer/chordsource.h"

#include <QSocketNotifier>

#include "glancer/chordhook.h"
#include "glancer/eventthread.h"
#include "platform/events.h"

TChordSource::TChordSource() = default;

TChordSource::~TChordSource() { Stop(); }

bool TChordSource::Install(const std::string& library, THandler onChord) {
  hook = std::make_unique<TChordHook>();
  available = hook->Install(library.c_str());
  if (available) {
    // The kind of chord is dropped; every chord runs the same handler.
    eventThread = std::make_unique<TEventThread>([onChord](TChord) { onChord(); });
    if (!eventThread->Valid()) {
      eventError = eventThread->Error();
      eventThread.reset();
      // A hook is not left installed without an event thread to report its chords.
      hook->Remove();
      available = false;
    }
  }
  return available;
}

bool TChordSource::WatchCommand(const std::string& eventName, THandler onCommand,
                                std::string* error) {
  std::unique_ptr<platform::NamedEvent> event = platform::NamedEvent::open(eventName, error);
  if (!event) return false;
  // A signal left from before is cleared, so only later signals run onCommand.
  event->reset();
  platform::NamedEvent* e = event.get();
  auto notifier = std::make_unique<QSocketNotifier>(e->fd(), QSocketNotifier::Read);
  // The event is reset before the handler; while its descriptor stays readable the notifier would
  // keep firing. e stays valid because the event and its notifier are stored and cleared together.
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [e, onCommand] {
    e->reset();
    onCommand();
  });
  commands.push_back({std::move(event), std::move(notifier)});
  return true;
}

void TChordSource::SetChords(bool ctrlCC, bool ctrlInsIns) {
  if (!eventThread) return;
  eventThread->SetCtrlCC(ctrlCC);
  eventThread->SetCtrlInsIns(ctrlInsIns);
}

void TChordSource::Stop() {
  if (eventThread) eventThread->Stop();
  if (hook) hook->Remove();
  commands.clear();
}
