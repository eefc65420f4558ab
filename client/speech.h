// A word spoken by the speech synthesizer (espeak-ng), as the bytes of a WAV file for
// the sound player. Qt-free.
//
// The synthesizer and its voices load on the first word, never at start-up; one word
// at a time is spoken (calls from several threads wait for each other).
#pragma once

#include <string>

namespace speech {

// A WAV file (16-bit mono PCM) of text (UTF-8) spoken in the voice of language, an
// ISO 639-1 code ("en", "ru", "de"; empty: "en"), which the file names in its INFO
// list (ILNG). Empty, with *error set when given,
// when the synthesizer cannot be loaded, has no voice for the language, or says
// nothing.
std::string synthesize(const std::string& text, const std::string& language,
                       std::string* error = nullptr);

// The language of a word from its letters, for dictionaries that do not name theirs:
// "ru" when it holds Cyrillic letters, else "en" (Latin letters, digits, anything else).
std::string guessLanguage(const std::string& utf8);

}  // namespace speech
