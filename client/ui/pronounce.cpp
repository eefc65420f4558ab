/*
 * Decides how a card's key is pronounced and reports the result through a callback, not a return
 * value. say reads the page text from the browser asynchronously and plays its first sound link
 * through the browser. Otherwise, when speech is on, it synthesizes the trimmed key and plays the
 * WAV bytes through the shared sound player. check judges a button's state the same way without
 * playing anything: with speech on the button is usable at once, and otherwise it is usable only
 * if the page has a sound link.
 */
#include "client/ui/pronounce.h"

#include <QByteArray>
#include <QPointer>
#include <string>

#include "client/speech.h"
#include "client/ui/browser.h"
#include "client/ui/messages.h"
#include "client/ui/soundplayer.h"

namespace pronounce {

QUrl firstSound(const TPageText& page) {
  for (const QString& link : page.Links) {
    const QUrl url(link);
    if (TBrowser::isSoundLink(url)) return url;
  }
  return {};
}

QString hint() {
  return localized("PronounceHint", "Pronounce the word (%1)").arg(QLatin1String(kShortcut));
}

void say(TBrowser* browser, const QString& key, const QString& language, bool speech,
         const std::function<void(TOutcome, const QString&)>& done) {
  // The page text arrives later, and by then the browser may be gone; the QPointer turns null in
  // that case, and the recorded sound is then skipped in favour of speech.
  QPointer<TBrowser> guard(browser);
  browser->ReadPage([guard, key, language, speech, done](const TPageText& page) {
    const QUrl sound = firstSound(page);
    // A sound link that the browser fails to play falls through to speech, as no link does.
    if (guard && !sound.isEmpty() && guard->PlaySound(sound)) {
      done(TOutcome::Sound, {});
      return;
    }
    if (!speech) {
      done(TOutcome::Off,
           localized("PronounceOff",
                     "No recorded sound here, and speaking words is off in the options"));
      return;
    }
    const std::string word = key.trimmed().toStdString();
    const std::string voice =
        language.isEmpty() ? speech::guessLanguage(word) : language.trimmed().toStdString();
    std::string error;
    const std::string wav = speech::synthesize(word, voice, &error);
    // An empty synthesis result, or a player that refuses the bytes, ends as Failed with the
    // synthesizer's error text in the message.
    if (wav.empty() ||
        !TSoundPlayer::instance().Play(QByteArray(wav.data(), static_cast<qsizetype>(wav.size())),
                                       QStringLiteral("speech.wav"))) {
      done(TOutcome::Failed, localized("PronounceFailed", "Cannot pronounce the word: %1")
                                 .arg(QString::fromStdString(error)));
      return;
    }
    done(TOutcome::Speech, {});
  });
}

void check(TBrowser* browser, bool speech,
           const std::function<void(bool usable, const QString& toolTip)>& done) {
  // With speech on the answer does not depend on the page, so the page is not read at all.
  if (speech) {
    done(true, hint());
    return;
  }
  browser->ReadPage([done](const TPageText& page) {
    if (!firstSound(page).isEmpty()) {
      done(true, hint());
    } else {
      done(false, localized("PronounceOff",
                            "No recorded sound here, and speaking words is off in the options"));
    }
  });
}

}  // namespace pronounce
