// Pronouncing the key of a card or a hint: the first recorded sound the page shown
// links (played through the browser, from the dictionary's files), else the key spoken
// by the speech synthesizer in the dictionary's language, when speech is on.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class TBrowser;
struct TPageText;

namespace pronounce {

// The key that pronounces, in both windows.
inline constexpr const char* kShortcut = "F2";

// The first link of page that plays a sound; empty when there is none.
QUrl firstSound(const TPageText& page);

enum class TOutcome {
  Sound,   // the page's recorded sound played
  Speech,  // the key spoken
  Off,     // no recorded sound, and speech is off
  Failed,  // nothing could play
};

// Pronounces key from the page browser shows. language: the dictionary's, an ISO
// 639-1 code; when empty, guessed from the key's letters (Cyrillic: Russian, else
// English). done gets what happened and, unless a sound played, why in words.
void say(TBrowser* browser, const QString& key, const QString& language, bool speech,
         const std::function<void(TOutcome, const QString& why)>& done);

// Whether the page browser shows can be pronounced (it has a sound, or speech is on),
// handed to done with the button's tool tip: the command's, or why it cannot be used.
void check(TBrowser* browser, bool speech,
           const std::function<void(bool usable, const QString& toolTip)>& done);

// The tool tip of a usable pronounce button.
QString hint();

}  // namespace pronounce
