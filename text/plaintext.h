// Plain text from HTML, for a terminal or a text file: tags dropped, block-level tags and
// <br> end a line, runs of white space collapse to one space, the usual named
// entities and numeric character references decoded (numbers as UTF-8), script and
// style content and comments skipped. Every output line is the indent, the text and a
// line feed; empty lines are never written.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends the lines to out; returns how many.
int appendPlainText(std::string& out, std::string_view html, std::string_view indent);

}  // namespace text
