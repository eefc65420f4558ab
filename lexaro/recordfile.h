// The HTML files of the card windows, byte for byte, and the text rules that go with
// them. Qt-free: keys and texts are bytes in the installation's code page.
//
// A record file:
//   <html><head><title>KEY</title>\n
//   <link type="text/css" rel="stylesheet" href="PROGRAMDIR record.css"/>\n
//   </head><body>\n
//   TEXT\n
//   </body></html>
// KEY is HTML-escaped (& < > "); TEXT is the record's bytes as stored, exactly its
// length: it is the article's HTML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace recordfile {

constexpr const char* kPrefix = "vlrc.";
constexpr const char* kStyleSheet = "record.css";

std::string recordPage(std::string_view key, std::string_view text, std::string_view programDir);

// Save all cards: the articles (each up to its first zero byte) one after another,
// each followed by "<br><br>" and two line feeds, under the title, with the style
// sheet beside the file.
std::string allCardsPage(std::string_view title, const std::vector<std::string_view>& texts);

// A new record file in dir (private to the user) holding recordPage(...). Returns
// its path; empty when no file could be made or written whole (a part written is
// removed again), with the cause in *error when given.
std::string writeRecordFile(const std::string& dir, std::string_view key, std::string_view text,
                            std::string_view programDir, std::string* error = nullptr);

// Every line feed of text[0..length) but one in the last place becomes a space.
void foldLineBreaks(char* text, int length);

// The article address: prefix followed by the key (already lower-cased, UTF-8) with
// every byte outside A-Z a-z 0-9 - . _ ~ written as %XX.
std::string wikipediaAddress(std::string_view prefix, std::string_view lowerKeyUtf8);

}  // namespace recordfile
