#include "client/ui/soundplayer.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QUrl>

#include "client/ui/localizer.h"

namespace {

std::function<void(const QByteArray&, const QString&)>& output() {
  static std::function<void(const QByteArray&, const QString&)> out;
  return out;
}

}  // namespace

TSoundPlayer::TSoundPlayer() = default;
TSoundPlayer::~TSoundPlayer() = default;

TSoundPlayer& TSoundPlayer::instance() {
  // Owned by the application's object tree, so it goes before QApplication does.
  static TSoundPlayer* player = [] {
    auto* p = new TSoundPlayer;
    p->setParent(QCoreApplication::instance());
    return p;
  }();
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
  if (!player_) {
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(this);
    player_->setAudioOutput(audio_);
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& why) {
              const TLocalizer* l = TLocalizer::instance();
              const QString text = l ? l->message(QStringLiteral("SoundFailed"),
                                                  QStringLiteral("The sound cannot be played: %1"))
                                     : QStringLiteral("The sound cannot be played: %1");
              emit failed(text.arg(why));
            });
  }
  player_->stop();
  // The buffer the player reads must outlive the old source, so it is replaced only
  // after the player has let it go.
  player_->setSourceDevice(nullptr);
  delete buffer_;
  bytes_ = bytes;
  buffer_ = new QBuffer(&bytes_, this);
  buffer_->open(QIODevice::ReadOnly);
  // The backend picks its decoder from the name's type.
  player_->setSourceDevice(buffer_, QUrl(QStringLiteral("sound:///") + name));
  player_->play();
  return true;
}

void TSoundPlayer::Stop() {
  if (player_) player_->stop();
}
