// The audio device behind TSoundPlayer, in a plug-in library of ours (Sound.so in the
// program's directory) loaded on the first sound, so that a program which never plays
// one never maps the media libraries (or pays for them at start-up).
//
// The library exports one C function, kSoundBackendFactory, of type
// TSoundBackendFactory: a new backend, or null when there is no media support. The
// caller owns it. The interface holds only virtual functions and a callback, so the
// library needs no symbol of the program; it stays loaded until the process ends.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class TSoundBackend {
 public:
  virtual ~TSoundBackend() = default;
  // Plays bytes (a sound file's whole contents) at once, stopping what plays; name's
  // suffix hints the type.
  virtual void Play(const QByteArray& bytes, const QString& name) = 0;
  virtual void Stop() = 0;

  // Set by the owner: the media system's words when a sound cannot be played.
  std::function<void(const QString& why)> Failed;
};

using TSoundBackendFactory = TSoundBackend* (*)();
constexpr const char* kSoundLibrary = "Sound.so";
constexpr const char* kSoundBackendFactory = "lexaroCreateSoundBackend";
