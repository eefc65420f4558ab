#include "client/speech.h"

#include <espeak-ng/speak_lib.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace speech {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

// What the synthesizer has handed over for the word being spoken.
std::vector<int16_t>* samples = nullptr;

int onSamples(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0 && samples) samples->insert(samples->end(), wav, wav + count);
  return 0;  // go on
}

// The sample rate, or 0 when the synthesizer cannot be loaded; loaded once.
int sampleRate(std::string* error) {
  static int rate = [] {
    const int r =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (r > 0) espeak_SetSynthCallback(&onSamples);
    return r > 0 ? r : 0;
  }();
  if (!rate && error) *error = "the speech synthesizer (espeak-ng) or its data cannot be loaded";
  return rate;
}

void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A WAV file of the samples, with the voice's language in a LIST INFO chunk (ILNG).
std::string wavFile(const std::vector<int16_t>& pcm, int rate, const std::string& language) {
  const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  std::string lang = language.substr(0, 32);
  lang += '\0';
  if (lang.size() % 2) lang += '\0';
  const uint32_t list = 4 + 8 + static_cast<uint32_t>(lang.size());
  std::string out;
  out.reserve(44 + 8 + list + data);
  out += "RIFF";
  put32(out, 36 + 8 + list + data);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, static_cast<uint32_t>(rate));
  put32(out, static_cast<uint32_t>(rate) * 2);
  put16(out, 2);
  put16(out, 16);
  out += "LIST";
  put32(out, list);
  out += "INFOILNG";
  put32(out, static_cast<uint32_t>(lang.size()));
  out += lang;
  out += "data";
  put32(out, data);
  for (int16_t s : pcm) put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace

std::string synthesize(const std::string& text, const std::string& language, std::string* error) {
  std::lock_guard<std::mutex> guard(lock());
  const int rate = sampleRate(error);
  if (!rate) return {};
  const std::string voice = language.empty() ? "en" : language;
  if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
    if (error) *error = "no voice for the language \"" + voice + "\"";
    return {};
  }
  std::vector<int16_t> pcm;
  samples = &pcm;
  const espeak_ERROR rc = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                       espeakCHARS_UTF8, nullptr, nullptr);
  samples = nullptr;
  if (rc != EE_OK || pcm.empty()) {
    if (error) *error = "the speech synthesizer said nothing";
    return {};
  }
  return wavFile(pcm, rate, voice);
}

std::string guessLanguage(const std::string& utf8) {
  // Cyrillic letters (U+0400-U+052F) are two bytes with a lead byte of 0xD0-0xD4.
  for (unsigned char c : utf8) {
    if (c >= 0xD0 && c <= 0xD4) return "ru";
  }
  return "en";
}

}  // namespace speech
