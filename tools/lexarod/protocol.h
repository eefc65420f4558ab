// The DICT protocol (RFC 2229) as lexarod speaks it: command lines, the quoting of
// words, and text blocks.
//
// A command is at most kMaxLine bytes including its CR LF (RFC 2229, 2.2). Its words
// are separated by spaces or tabs; a word may be quoted with "..." or '...', inside
// which a backslash takes the next byte as it is. Command names are case-insensitive.
//
// Replies are a status line "NNN text" CR LF, and after some of them a text block:
// lines ending in CR LF, a line starting with '.' sent with a second '.' before it
// (dot-stuffing), and a line holding only '.' at the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lexarod {

inline constexpr size_t kMaxLine = 1024;

// Status codes of the RFC that lexarod sends.
namespace status {
inline constexpr int kDatabases = 110;
inline constexpr int kStrategies = 111;
inline constexpr int kDatabaseInfo = 112;
inline constexpr int kHelp = 113;
inline constexpr int kServerInfo = 114;
inline constexpr int kDefinitions = 150;
inline constexpr int kDefinition = 151;
inline constexpr int kMatches = 152;
inline constexpr int kStatus = 210;
inline constexpr int kBanner = 220;
inline constexpr int kBye = 221;
inline constexpr int kOk = 250;
inline constexpr int kUnavailable = 420;
inline constexpr int kSyntax = 500;
inline constexpr int kIllegalParameters = 501;
inline constexpr int kNotImplemented = 502;
inline constexpr int kInvalidDatabase = 550;
inline constexpr int kInvalidStrategy = 551;
inline constexpr int kNoMatch = 552;
inline constexpr int kNoDatabases = 554;
inline constexpr int kNoStrategies = 555;
}  // namespace status

// Splits a command line (without its CR LF) into words. False when a quote is left
// open or the line holds a byte below 0x20 other than a tab, or DEL.
bool splitCommand(std::string_view line, std::vector<std::string>* words);

// word in double quotes, with '"' and '\' escaped by a backslash.
void appendQuoted(std::string& out, std::string_view word);

// "NNN text" CR LF.
void appendStatus(std::string& out, int code, std::string_view text);

// text (lines ending in LF, a last line may lack it) as a text block: each line
// dot-stuffed and ended by CR LF, a CR before an LF dropped, then "." CR LF.
void appendTextBlock(std::string& out, std::string_view text);

// ASCII letters compared without case.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace lexarod
