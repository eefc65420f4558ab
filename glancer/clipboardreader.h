// TClipboardReader: the text a key chord or `Glancer --lookup-clipboard` looks up.
//
// On X it asks the selection owners itself (platform::x11::SelectionWatch), with a
// current server time, waiting a moment for the application's copy after a chord and
// taking the primary selection where the chord copied nothing (a terminal) and the
// selection changed after the clipboard last did. What this process owns, and every
// platform other than X, goes through QClipboard.
#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace platform::x11 {
class SelectionWatch;
}

class TClipboardReader {
 public:
  // How long a chord waits for the application's copy to arrive.
  static constexpr int kCopyWaitMs = 300;

  TClipboardReader();
  ~TClipboardReader();
  TClipboardReader(const TClipboardReader&) = delete;
  TClipboardReader& operator=(const TClipboardReader&) = delete;

  // The text for a chord (afterChord) or for the look-up command; nothing when no
  // text could be had.
  std::optional<QString> Read(bool afterChord);

 private:
  std::unique_ptr<platform::x11::SelectionWatch> watch;
};
