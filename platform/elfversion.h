// The version record every deliverable carries, read from the file without loading it.
//
// Layout: an ELF section named ".vellum.version" (the build adds it to each library and
// program, cmake/version_section.c.in) holding the bytes
//   "VLVERSION1" NUL, then pairs of NUL-terminated name and value, then an empty name.
// The names are "FileVersion" (major.minor.patch.build) and "ProductVersion".
//
// Both 32- and 64-bit ELF files of either byte order are read. Every offset and size is
// checked against the file; a file that is not ELF, is cut short, or lacks the section
// gives "no version information" (nullopt), never a read outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform {

using VersionInfo = std::map<std::string, std::string>;

inline constexpr char versionSectionName[] = ".vellum.version";
inline constexpr char versionRecordMagic[] = "VLVERSION1";

// The version record of the file at path.
std::optional<VersionInfo> readVersionInfo(const std::string& path);
// The same over bytes already in memory (a mapping of the file).
std::optional<VersionInfo> parseVersionInfo(const uint8_t* data, size_t size);
// The record alone: the bytes of the section.
std::optional<VersionInfo> parseVersionRecord(const uint8_t* data, size_t size);

}  // namespace platform
