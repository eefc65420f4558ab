#include "tools/idxc/files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/filemap.h"
#include "platform/files.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"
#include "tools/idxc/zip.h"

namespace idxc {

namespace {
// Decompressed inputs beyond this cannot make an index (at most 2 GiB) and would only
// exhaust the memory.
constexpr size_t kMaxDecompressed = size_t{4} << 30;

struct ReadFile {
  dev_t device;
  ino_t inode;
  std::string path;
};

// Every file readFileBytes has opened on this thread since forgetFilesRead: one
// compilation's inputs, not a long-running program's earlier ones, whose files may be
// gone and their inode numbers given to new files.
std::vector<ReadFile>& filesRead() {
  thread_local std::vector<ReadFile> files;
  return files;
}

}  // namespace

void forgetFilesRead() { filesRead().clear(); }

bool fileExists(const std::string& path) {
  struct stat st;
  // Not only regular files: a FIFO or a device in a dictionary's place is then read,
  // and refused with its cause, rather than said to be missing.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string readFileBytes(const std::string& path) {
  // Never waits on a FIFO or a device.
  bool notRegular = false;
  const int fd = platform::openRegularFile(path.c_str(), &notRegular);
  if (fd < 0) throw InputError(path, "", notRegular ? "not a regular file" : std::strerror(errno));
  std::unique_ptr<FILE, int (*)(FILE*)> f(::fdopen(fd, "rb"), &std::fclose);
  if (!f) {
    ::close(fd);
    throw InputError(path, "", std::strerror(errno));
  }
  std::string out;
  struct stat st;
  if (::fstat(fd, &st) == 0) {
    filesRead().push_back({st.st_dev, st.st_ino, path});
    out.reserve(static_cast<size_t>(st.st_size));
  }
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  if (std::ferror(f.get())) throw InputError(path, "", std::strerror(errno));
  return out;
}

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
uint64_t availableMemory() {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen("/proc/meminfo", "r"), std::fclose);
  if (!f) return 0;
  char line[256];
  while (std::fgets(line, sizeof line, f.get())) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) return uint64_t{kb} << 10;
  }
  return 0;
}

uint64_t inflateBound(uint64_t compressedSize, const ReadOptions& opt) {
  uint64_t bound = kMaxDecompressed;
  if (opt.maxExpansion > 0) {
    const uint64_t expanded = compressedSize > UINT64_MAX / opt.maxExpansion
                                  ? UINT64_MAX
                                  : compressedSize * opt.maxExpansion;
    bound = std::min(bound, std::max(expanded, kMinInflateBound));
  }
  if (const uint64_t memory = availableMemory()) bound = std::min(bound, memory);
  return bound;
}

std::string gunzip(std::string_view data, const std::string& file, uint64_t limit) {
  std::string out;
  try {
    out.reserve(data.size() * 3);
  } catch (const std::bad_alloc&) {
  }
  std::unique_ptr<char[]> buf(new char[1 << 18]);
  size_t pos = 0;
  // Member after member; a dictzip file has one.
  while (pos < data.size()) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw InputError(file, "", "zlib failed");
    const size_t avail = std::min<size_t>(data.size() - pos, UINT32_MAX);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
    z.avail_in = static_cast<uInt>(avail);
    int rc;
    for (;;) {
      z.next_out = reinterpret_cast<Bytef*>(buf.get());
      z.avail_out = 1 << 18;
      rc = inflate(&z, Z_NO_FLUSH);
      const size_t got = (1 << 18) - z.avail_out;
      const char* fail = nullptr;
      bool limitHit = false;
      if (out.size() + got > kMaxDecompressed) {
        fail = "decompresses to more than 4 GiB, more than an index can hold";
      } else if (out.size() + got > limit) {
        limitHit = true;
      } else {
        try {
          out.append(buf.get(), got);
        } catch (const std::bad_alloc&) {
          fail = "decompresses to more than there is memory for";
        }
      }
      if (limitHit) {
        const size_t at = pos + (avail - z.avail_in);
        inflateEnd(&z);
        std::string().swap(out);
        throw InputError(file, offsetAt(at),
                         "decompresses to more than " + std::to_string(limit >> 20) + " MiB (" +
                             std::to_string(data.size()) +
                             " bytes compressed), more than a dictionary of its size holds "
                             "and than the memory there is allows; stopped there "
                             "(--max-expansion sets how far a file may grow)");
      }
      if (fail) {
        const size_t at = pos + (avail - z.avail_in);
        const size_t done = out.size();
        inflateEnd(&z);
        std::string().swap(out);
        throw InputError(file, offsetAt(at),
                         std::string(fail) + " (stopped after " + std::to_string(done) + " bytes)");
      }
      if (rc != Z_OK) break;
    }
    const size_t used = avail - z.avail_in;
    const std::string why = z.msg ? z.msg : "";
    inflateEnd(&z);
    if (rc == Z_BUF_ERROR)
      throw InputError(file, offsetAt(pos + used), "compressed data cut short");
    if (rc != Z_STREAM_END) {
      throw InputError(file, offsetAt(pos + used),
                       "damaged compressed data" + (why.empty() ? "" : " (" + why + ")"));
    }
    pos += used;
    // Padding after the last member is not another member.
    while (pos < data.size() && data[pos] == '\0') ++pos;
  }
  return out;
}

std::string readInputFile(const std::string& path, const ReadOptions& opt) {
  std::string bytes = readFileBytes(path);
  const std::string lower = asciiLower(path);
  if (endsWith(lower, ".dz") || endsWith(lower, ".gz")) {
    return gunzip(bytes, path, inflateBound(bytes.size(), opt));
  }
  return bytes;
}

void refuseInputAsOutput(const std::string& output, const std::vector<std::string>& inputs) {
  struct stat out;
  if (::stat(output.c_str(), &out) != 0) return;  // nothing there yet
  auto refuse = [&](const std::string& input) {
    throw std::runtime_error(output + ": is the input " + input + "; give another output file");
  };
  for (const std::string& in : inputs) {
    struct stat st;
    if (::stat(in.c_str(), &st) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino) {
      refuse(in);
    }
  }
  for (const ReadFile& f : filesRead()) {
    if (f.device == out.st_dev && f.inode == out.st_ino) refuse(f.path);
  }
}

// Why name cannot be a resource's name, or nothing. Backslashes are read as slashes
// first, as archives made on other systems write them.
std::string resourceNameProblem(std::string& name) {
  // A leading backslash names the dictionary's own root (as media archives of some
  // dictionary formats write every name); a leading slash is refused below.
  while (!name.empty() && name[0] == '\\') name.erase(0, 1);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return "an empty resource name";
  if (name[0] == '/') return "the resource name \"" + name + "\" is an absolute path";
  if (name.find('\0') != std::string::npos) return "a resource name holds a zero byte";
  if (name.size() > 4096) return "a resource name is longer than 4096 bytes";
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string_view part(name.data() + start, end - start);
    if (part == "..") return "the resource name \"" + name + "\" leads out of the dictionary";
    if (part.empty() || part == ".") return "the resource name \"" + name + "\" has an empty part";
    start = end + 1;
  }
  return {};
}

void readResourceFolder(const std::string& folder, ArticleSink& sink) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec))) return;
  std::vector<std::string> names;
  // Links to folders are not followed (the iterator's default), nor links to files.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    names.push_back(it->path().lexically_relative(folder).generic_string());
  }
  if (ec) throw InputError(folder, "", ec.message());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) sink.resource(name, readFileBytes(folder + "/" + name));
}

void readResourceZip(const std::string& path, ArticleSink& sink, const ReadOptions& opt) {
  platform::FileMapping map;
  if (map.open(path.c_str()) != platform::MapError::none) {
    throw InputError(
        path, "",
        fileExists(path) ? "cannot be mapped (empty, or 2 GiB or more)" : std::strerror(errno));
  }
  const std::string_view archive(reinterpret_cast<const char*>(map.data()), map.size());
  readZip(archive, path, inflateBound(archive.size(), opt),
          [&](const std::string& given, std::string_view bytes) {
            std::string name = given;
            const std::string why = resourceNameProblem(name);
            if (!why.empty()) throw InputError(path, "", why + "; refused");
            sink.resource(name, bytes);
          });
  if (map.damaged()) throw InputError(path, "", "changed while it was read");
}

std::string firstExisting(const std::string& base, std::initializer_list<const char*> suffixes) {
  for (const char* s : suffixes) {
    if (fileExists(base + s)) return base + s;
  }
  return {};
}

}  // namespace idxc
