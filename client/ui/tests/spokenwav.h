// What the tests of the pronounce button read of a spoken word's WAV file.
#pragma once

#include <QByteArray>

// The language of the voice of a spoken WAV file (its INFO list's ILNG), when it is a
// file of PCM samples that holds some sound; empty otherwise.
inline QByteArray spokenLanguage(const QByteArray& bytes) {
  auto u32 = [&](qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(p[0] | (p[1] << 8) | (p[2] << 16)) | (quint32(p[3]) << 24);
  };
  if (!bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " || bytes.size() < 44) return {};
  const qsizetype data = bytes.indexOf("data", 36);
  if (data < 0 || data + 8 > bytes.size() || u32(data + 4) == 0 ||
      data + 8 + u32(data + 4) != bytes.size()) {
    return {};
  }
  const qsizetype lang = bytes.indexOf("ILNG", 36);
  if (lang < 0 || lang > data) return {};
  return bytes.mid(lang + 8, u32(lang + 4)).split('\0').first();
}
