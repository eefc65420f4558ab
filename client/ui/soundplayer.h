// TSoundPlayer: plays the short sounds of articles (a dictionary's recordings, a word
// spoken) without a window and without blocking the program.
//
// The media backend is made on the first sound, so a program that never plays one
// never starts it. Every sound plays from memory; nothing is written to disk.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QBuffer;
class QMediaPlayer;
class QAudioOutput;

class TSoundPlayer : public QObject {
  Q_OBJECT

 public:
  // The one player of the program.
  static TSoundPlayer& instance();

  // Plays a sound file's bytes (WAV, MP3, Ogg, Speex ...); name's suffix hints the
  // type. Returns at once; a sound still playing stops. False when bytes are empty.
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

  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QBuffer* buffer_ = nullptr;
  QByteArray bytes_;
};
