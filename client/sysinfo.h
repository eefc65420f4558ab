// info.txt, the report on the installation that the About box writes and opens.
//
// The report names the component files of the suite, whether each is present in the
// current directory and the versions it carries, the settings and dictionary set files,
// and how to restore the default settings. Lines end in CR LF. The components are named
// as they are on disk here (platform::mapLibraryName: "Reader.dll" is Reader.so,
// "Lexaro.exe" is Lexaro).
#pragma once

#include <string>
#include <vector>

namespace client {

// The component files the report checks, in report order, as the programs name them.
const std::vector<std::string>& infoReportFiles();

// The report's text for the directory dir (the current directory when the report is
// written): each component looked for in dir, dir named on the "Current working
// directory" line as it is given.
std::string infoReportText(const std::string& dir);

// The report's path: the temporary directory followed by "info.txt".
std::string infoReportPath();

// Writes the report for the current directory to path, replacing the file.
// false when the file cannot be written; the caller opens the path either way.
bool writeInfoReport(const std::string& path);

}  // namespace client
