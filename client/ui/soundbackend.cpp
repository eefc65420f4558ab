// Sound.so: Qt Multimedia behind TSoundBackend.
#include "client/ui/soundbackend.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QUrl>

namespace {

class TMediaBackend : public TSoundBackend {
 public:
  TMediaBackend() {
    player_.setAudioOutput(&audio_);
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, &player_,
                     [this](QMediaPlayer::Error, const QString& why) {
                       if (Failed) Failed(why);
                     });
  }
  ~TMediaBackend() override {
    player_.stop();
    player_.setSourceDevice(nullptr);
  }

  void Play(const QByteArray& bytes, const QString& name) override {
    player_.stop();
    // The player lets go of the old buffer before it is replaced.
    player_.setSourceDevice(nullptr);
    buffer_.close();
    bytes_ = bytes;
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::ReadOnly);
    // The backend picks its decoder from the name's type.
    player_.setSourceDevice(&buffer_, QUrl(QStringLiteral("sound:///") + name));
    player_.play();
  }

  void Stop() override { player_.stop(); }

 private:
  QByteArray bytes_;
  QBuffer buffer_;
  QAudioOutput audio_;
  QMediaPlayer player_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TSoundBackend* lexaroCreateSoundBackend() {
  return new TMediaBackend;
}
