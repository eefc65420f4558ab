// lookup's command line: the options, their parsing and the help text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lookup {

struct Options {
  std::vector<std::string> dicts;
  std::string setFile;
  bool haveSet = false;
  std::string query;
  bool haveQuery = false;
  int limit = 50;
  bool read = false;
  bool byDictionary = false;
  bool html = false;
  bool fulltext = false;
  bool stdinMode = false;
  bool info = false;
  bool help = false;
};

// The text of lookup --help.
std::string_view helpText();

// Writes "lookup: text" and a line feed to fd 2.
void message(const std::string& text);

// Reads the arguments into o: 0 when they are usable (o.help may be set), otherwise
// the exit status, after a message on what is wrong.
int parseCommandLine(int argc, char** argv, Options& o);

}  // namespace lookup
