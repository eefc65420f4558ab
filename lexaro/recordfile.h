// The text rules of the card windows' pages, and the page that Save all cards writes.
// Qt-free: keys and texts are bytes in the installation's code page. The record file
// of one article is client/recordpage.h's (with line feeds).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/recordpage.h"

namespace recordfile {

constexpr const char* kStyleSheet = recordpage::kStyleSheet;

// The page of one record as a card writes it.
inline std::string recordPage(std::string_view key, std::string_view text,
                              std::string_view programDir) {
  return recordpage::page(key, text, programDir, recordpage::TLineEnds::lf);
}

// Save all cards: the articles (each up to its first zero byte) one after another,
// each followed by "<br><br>" and two line feeds, under the title, with the style
// sheet beside the file.
std::string allCardsPage(std::string_view title, const std::vector<std::string_view>& texts);

// Every line feed of text[0..length) but one in the last place becomes a space.
void foldLineBreaks(char* text, int length);

// The article address: prefix followed by the key (already lower-cased, UTF-8) with
// every byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
std::string wikipediaAddress(std::string_view prefix, std::string_view lowerKeyUtf8);

}  // namespace recordfile
