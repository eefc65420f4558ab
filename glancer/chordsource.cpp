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
    eventThread = std::make_unique<TEventThread>([onChord](TChord) { onChord(); });
  }
  return available;
}

void TChordSource::WatchCommand(const std::string& eventName, THandler onCommand) {
  commandEvent = platform::NamedEvent::open(eventName);
  if (!commandEvent) return;
  commandEvent->reset();
  commandNotifier = std::make_unique<QSocketNotifier>(commandEvent->fd(), QSocketNotifier::Read);
  QObject::connect(commandNotifier.get(), &QSocketNotifier::activated, [this, onCommand] {
    commandEvent->reset();
    onCommand();
  });
}

void TChordSource::SetChords(bool ctrlCC, bool ctrlInsIns) {
  if (!eventThread) return;
  eventThread->SetCtrlCC(ctrlCC);
  eventThread->SetCtrlInsIns(ctrlInsIns);
}

void TChordSource::Stop() {
  if (eventThread) eventThread->Stop();
  if (hook) hook->Remove();
  commandNotifier.reset();
  commandEvent.reset();
}
