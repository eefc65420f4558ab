#include "tools/idxc/files.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace idxc {

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string readFileBytes(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw InputError(path, "", std::strerror(errno));
  std::string out;
  struct stat st;
  if (::fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode)) {
    out.reserve(static_cast<size_t>(st.st_size));
  } else {
    throw InputError(path, "", "not a regular file");
  }
  char buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.append(buf, n);
  if (std::ferror(f.get())) throw InputError(path, "", std::strerror(errno));
  return out;
}

std::string gunzip(std::string_view data, const std::string& file) {
  std::string out;
  out.reserve(data.size() * 3);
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
      out.append(buf.get(), (1 << 18) - z.avail_out);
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

std::string readInputFile(const std::string& path) {
  std::string bytes = readFileBytes(path);
  const std::string lower = asciiLower(path);
  if (endsWith(lower, ".dz") || endsWith(lower, ".gz")) return gunzip(bytes, path);
  return bytes;
}

std::string firstExisting(const std::string& base, std::initializer_list<const char*> suffixes) {
  for (const char* s : suffixes) {
    if (fileExists(base + s)) return base + s;
  }
  return {};
}

}  // namespace idxc
