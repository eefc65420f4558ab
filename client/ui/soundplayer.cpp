#include "client/ui/soundplayer.h"

#include <QCoreApplication>
#include <QPointer>

#include "client/ui/localizer.h"
#include "client/ui/soundbackend.h"
#include "platform/dynlib.h"

namespace {

std::function<void(const QByteArray&, const QString&)>& output() {
  static std::function<void(const QByteArray&, const QString&)> out;
  return out;
}

QString say(const char* key, const char* english) {
  const TLocalizer* l = TLocalizer::instance();
  return l ? l->message(QLatin1String(key), QLatin1String(english)) : QLatin1String(english);
}

}  // namespace

TSoundPlayer::TSoundPlayer() = default;
TSoundPlayer::~TSoundPlayer() = default;

TSoundPlayer& TSoundPlayer::instance() {
  // Owned by the application's object tree, so the media objects go before the
  // application does.
  static QPointer<TSoundPlayer> player;
  if (!player) {
    player = new TSoundPlayer;
    player->setParent(QCoreApplication::instance());
  }
  return *player;
}

void TSoundPlayer::setOutput(std::function<void(const QByteArray&, const QString&)> out) {
  output() = std::move(out);
}

bool TSoundPlayer::Play(const QByteArray& bytes, const QString& name) {
  if (bytes.isEmpty()) return false;
  if (output()) {
    output()(bytes, name);
    return true;
  }
  if (!loaded_) {
    loaded_ = true;
    void* lib = platform::loadLibrary(kSoundLibrary);
    auto make = lib ? reinterpret_cast<TSoundBackendFactory>(
                          platform::bindSymbol(lib, kSoundBackendFactory))
                    : nullptr;
    if (make) backend_.reset(make());
    if (backend_) {
      backend_->Failed = [this](const QString& why) {
        emit failed(say("SoundFailed", "The sound cannot be played: %1").arg(why));
      };
    }
  }
  if (!backend_) {
    emit failed(say("SoundFailed", "The sound cannot be played: %1")
                    .arg(say("SoundNoLibrary", "the program has no sound support")));
    return false;
  }
  backend_->Play(bytes, name);
  return true;
}

void TSoundPlayer::Stop() {
  if (backend_) backend_->Stop();
}
