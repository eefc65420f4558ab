/*
 * Reads clipboard text for Glancer. Under X11 (the "xcb" platform) a SelectionWatch reads the
 * selection directly; elsewhere, or when this program owns the clipboard, Qt's clipboard answers.
 */
#include "glancer/clipboardreader.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/x11/selection.h"

TClipboardReader::TClipboardReader() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    watch = platform::x11::SelectionWatch::open();
  }
}

TClipboardReader::~TClipboardReader() = default;

std::optional<QString> TClipboardReader::Read(bool afterChord) {
  QClipboard* clip = QGuiApplication::clipboard();
  // Our own selection is answered by this thread: Qt has it at hand.
  if (!watch || clip->ownsClipboard()) {
    const QString text = clip->text();
    // A null string means no text on the clipboard, which differs from an empty one.
    if (text.isNull()) return std::nullopt;
    return text;
  }
  // After a chord the read waits up to kCopyWaitMs for the copy; otherwise the CLIPBOARD selection
  // is read at once.
  const platform::x11::SelectionWatch::Text t =
      afterChord ? watch->readForChord(kCopyWaitMs, !clip->ownsSelection())
                 : watch->read(platform::x11::Selection::Clipboard);
  if (!t.Ok) return std::nullopt;
  return QString::fromStdString(t.Utf8);
}
