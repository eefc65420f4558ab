// Whole-file reading for the input readers, with gzip and dictzip (.gz, .dz) files
// decompressed on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace idxc {

// Whether path names something other than a folder.
bool fileExists(const std::string& path);

// The file's bytes; throws InputError naming the file when it cannot be read.
std::string readFileBytes(const std::string& path);

struct ReadOptions;

// Decompresses one or more gzip members (a dictzip file is one gzip member with an
// extra field that indexes its chunks; read whole it is plain gzip). Throws
// InputError naming file and the offset in the compressed data when it is damaged,
// or when it inflates past limit bytes.
std::string gunzip(std::string_view data, const std::string& file, uint64_t limit);

// How far data of compressedSize bytes may inflate under opt: maxExpansion times its
// size (at least kMinInflateBound), never more than the memory available now.
uint64_t inflateBound(uint64_t compressedSize, const ReadOptions& opt);

// readFileBytes, then gunzip within inflateBound when the name ends in ".dz" or ".gz".
std::string readInputFile(const std::string& path, const ReadOptions& opt);

// Starts a new list of the files readFileBytes has read (on this thread), for
// refuseInputAsOutput.
void forgetFilesRead();

// Throws std::runtime_error when output names a file that is one of the inputs, or
// one that readFileBytes has read on this thread since forgetFilesRead (a dictionary's
// companion files), however it is named: through a link, another path, or a hard link.
void refuseInputAsOutput(const std::string& output, const std::vector<std::string>& inputs);

class ArticleSink;

// Why name cannot name a resource (see ArticleSink::resource): empty when it can.
// Leading backslashes in name are left out and the others become slashes first, as
// archives made on other systems write them.
std::string resourceNameProblem(std::string& name);

// Hands every regular file under folder (and the folders below it) to sink.resource
// under its name relative to folder, with forward slashes, in byte order of the names.
// Links are not followed, neither to files nor to folders, so nothing outside folder is
// read. Nothing happens when folder is not a folder.
void readResourceFolder(const std::string& folder, ArticleSink& sink);

// Hands every file of the zip archive at path to sink.resource (see zip.h), within
// inflateBound of the archive's size.
void readResourceZip(const std::string& path, ArticleSink& sink, const ReadOptions& opt);

// The first of base+suffix that exists, or an empty string.
std::string firstExisting(const std::string& base, std::initializer_list<const char*> suffixes);

}  // namespace idxc
