// TSoundPlayer: plays the short sounds of articles (a dictionary's recordings, a word
// spoken) without a window and without blocking the program.
//
// The audio device is reached through Sound.so (client/ui/soundbackend.h), loaded on
// the first sound. Every sound plays from memory; nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TSoundBackend;

class TSoundPlayer : public QObject {
  Q_OBJECT

 public:
  // The one player of the program.
  static TSoundPlayer& instance();

  // Plays a sound file's bytes (WAV, MP3, Ogg, Speex ...); name's suffix hints the
  // type. Returns at once; a sound still playing stops. False when bytes are empty or
  // the program has no media support (failed says why).
  bool Play(const QByteArray& bytes, const QString& name);
  void Stop();

  // Tests, and machines without sound: what Play is given goes here instead of the
  // audio device; an empty function restores the device.
  static void setOutput(std::function<void(const QByteArray& bytes, const QString& name)> output);

 signals:
  // A sound that could not be played, in words for the status line.
  void failed(const QString& message);

 private:
  TSoundPlayer();
  ~TSoundPlayer() override;

  std::unique_ptr<TSoundBackend> backend_;
  bool loaded_ = false;  // the library was asked for (and backend_ made if it could be)
};
