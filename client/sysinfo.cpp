/*
 * Builds the plain-text installation report and writes it to a file. infoReportText walks the
 * component list in order. For each component it looks in dir under the platform's file name,
 * writes version lines or a reason, and collects the absent names. It then appends a missing-files
 * block and fixed text about the settings files. writeInfoReport renders the report for the
 * current directory and replaces the target file with it.
 */
#include "client/sysinfo.h"

#include <cstdio>
#include <filesystem>

#include "platform/dynlib.h"
#include "platform/elfversion.h"
#include "platform/files.h"

namespace client {

namespace {

// Two lines per readable file, in this order. A key that the file's version info lacks gives an
// empty value.
const char* const versionKeys[] = {"FileVersion", "ProductVersion"};

// Collects the report: each << appends the line and CR LF, so << "" adds a blank line. Returning
// *this lets the calls chain.
class Lines {
 public:
  Lines& operator<<(const std::string& line) {
    text += line;
    text += "\r\n";
    return *this;
  }
  std::string text;
};

}  // namespace

// Built once, on the first call. Its order is the order of the report's file blocks.
const std::vector<std::string>& infoReportFiles() {
  static const std::vector<std::string> files = {"Lexaro.exe", "Treeconf.dll", "Keyscan.dll",
                                                 "Reader.dll"};
  return files;
}

std::string infoReportText(const std::string& dir) {
  namespace fs = std::filesystem;
  Lines out;
  // A chained "" after a line yields that line followed by a blank line.
  out << "Mossfox Dictionary System information file."
      << "";
  out << "Above are listed all of system components presented in working directory.";
  out << "Current working directory is: " + dir << "";
  out << "File list: "
      << "";
  std::vector<std::string> missing;
  for (const std::string& listed : infoReportFiles()) {
    // The report names each file as the settings do; on disk it has this platform's name.
    const std::string& name = listed;
    out << "File:\t" + name;
    // The report shows the listed name, but the lookup uses the platform's name, so "Reader.dll"
    // is found as the mapped file.
    const fs::path path = fs::path(dir) / platform::mapLibraryName(listed);
    // The error_code overload reports a file it cannot check as absent instead of throwing.
    std::error_code ec;
    if (fs::exists(path, ec)) {
      // Empty when the file is present but carries no readable version info, for example when it
      // is not a library.
      if (auto info = platform::readVersionInfo(path.string())) {
        for (const char* key : versionKeys) {
          auto it = info->find(key);
          out << std::string("\t") + key + ":\t" + (it == info->end() ? "" : it->second);
        }
      } else {
        out << "\tUnable to get file info";
      }
    } else {
      out << "\tFile doesn't exist";
      // Only absent files are collected; a file present without version info is not listed as
      // missing.
      missing.push_back(name);
    }
    out << "";
  }
  // The missing block appears only when at least one file is absent.
  if (!missing.empty()) {
    out << ""
        << "The following files are missing:";
    for (const std::string& name : missing) out << "\t" + name;
    out << "Please, reinstall software or copy missing files"
        << "";
  }
  out << "";
  out << "Settings files:";
  out << "\tLexaro.ini: settings used by Mossfox Shell;";
  out << "\tGlancer.ini: settings used by Mossfox Glancer;"
      << "";
  out << "Dictionary set files:";
  out << "\tLexaroDicts.ini: default dictionary set file for Mossfox Shell;";
  out << "\tGlancerDicts.ini: default dictionary set file for Mossfox Glancer;"
      << "";
  out << "Note: if you encountering some troubles with running Mossfox Shell or Mossfox Glancer, ";
  out << "try to remove files 'Lexaro.ini'/'Glancer.ini' to force system restore default "
         "settings.";
  return out.text;
}

std::string infoReportPath() { return platform::tempDir() + "info.txt"; }

bool writeInfoReport(const std::string& path) {
  const std::string text = infoReportText(platform::currentDir());
  // "wb" truncates any older, longer report, and binary mode keeps the CR LF bytes unchanged.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose sits on the left of && so that it runs even when fwrite fell short, and a flush failure
  // at close also yields false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace client
