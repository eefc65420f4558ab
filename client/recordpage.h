// Record pages: the HTML file written for one record shown in a card (Lexaro) or the
// hint window (Glancer). Qt-free; keys and texts are bytes in the installation's code
// page.
//
//   <html><head><title>KEY</title>EOL
//   <link type="text/css" rel="stylesheet" href="PROGRAMDIR record.css"/>EOL
//   </head><body>EOL
//   TEXT EOL
//   </body></html>
//
// KEY is HTML-escaped (& < > "); TEXT is the record's bytes, exactly its length: the
// article's HTML. The two programs have always written two forms, and both are kept:
// Lexaro's cards with EOL a line feed and TEXT as stored; Glancer's hint with EOL a
// carriage return and line feed, and every line feed of TEXT written as CR LF.
//
// Record files are made in the temporary folder under the names of
// platform::createHeldTempFile ("vlr", a hexadecimal number, ".tmp"), private to the
// user, and held (see platform/tempfiles.h) until the program deletes them, so that a
// later start of either program can tell a file left by a killed one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tempfiles.h"

namespace recordpage {

enum class TLineEnds { lf, crlf };

constexpr const char* kPrefix = "vlrc.";
constexpr const char* kStyleSheet = "record.css";
// Around each article on the page of every dictionary, so that a view can take the
// articles one by one.
constexpr const char* kArticleOpen = "<!--article-->";
constexpr const char* kArticleClose = "<!--/article-->";

std::string page(std::string_view key, std::string_view text, std::string_view programDir,
                 TLineEnds ends);

// Save all cards: the articles (each up to its first zero byte) one after another,
// each followed by "<br><br>" and two line feeds, under the title, with the style
// sheet beside the file (line feeds throughout).
std::string allCardsPage(std::string_view title, const std::vector<std::string_view>& texts);

// One dictionary's part of the page of every dictionary: its name as a heading that
// carries Anchor, then its articles, each after an anchor of its own when it has one.
struct TSection {
  std::string_view Name;
  std::string_view Anchor;
  std::vector<std::pair<std::string_view, std::string_view>> Texts;  // anchor, article
};

// The page of a key's articles from every dictionary, one section after another:
// page(key, body, programDir, lf) with the body
//
//   <h2 class="dictionary"><a name="ANCHOR"></a>NAME</h2>EOL
//   <!--article--><a name="TEXTANCHOR"></a>TEXT<!--/article-->EOL
//   ...
//
// (the anchor only where one is given).
//
// NAME is HTML-escaped; each TEXT is written exactly as page() writes one.
std::string allDictionariesPage(std::string_view key, const std::vector<TSection>& sections,
                                std::string_view programDir);

// A new held record file in dir holding page(...). On success the file is open and
// held (Path set, Fd >= 0, Error 0); on failure Path is empty, nothing is left behind
// (a file made but not written is removed) and Error is the errno of the failing step.
// The caller gives the file back with platform::releaseHeldTempFile (which deletes
// it) or keeps it in a TRecordFiles list.
platform::THeldTempFile write(const std::string& dir, std::string_view key, std::string_view text,
                              std::string_view programDir, TLineEnds ends);

// As write(), holding allDictionariesPage(...).
platform::THeldTempFile writeAllDictionaries(const std::string& dir, std::string_view key,
                                             const std::vector<TSection>& sections,
                                             std::string_view programDir);

// What failed, in English, for a card or hint to show instead of a blank page:
// "Unable to write a record file in DIR: <strerror>".
std::string failureText(const std::string& dir, int error);

}  // namespace recordpage
