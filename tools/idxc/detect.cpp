#include <cstring>

#include "tools/idxc/files.h"
#include "tools/idxc/source.h"
#include "tools/idxc/text.h"

namespace idxc {

const char* formatName(Format f) {
  switch (f) {
    case Format::dictd:
      return "dictd";
    case Format::stardict:
      return "stardict";
    case Format::dsl:
      return "dsl";
    case Format::tab:
      return "tab";
    case Format::mdict:
      return "mdict";
    case Format::xdxf:
      return "xdxf";
    case Format::automatic:
      break;
  }
  return "auto";
}

bool parseFormat(std::string_view name, Format* f) {
  for (Format g : {Format::automatic, Format::dictd, Format::stardict, Format::dsl, Format::tab,
                   Format::mdict, Format::xdxf}) {
    if (name == formatName(g)) {
      *f = g;
      return true;
    }
  }
  return false;
}

Format detectFormat(const std::string& path) {
  const std::string lower = asciiLower(path);
  if (endsWith(lower, ".index") || endsWith(lower, ".dict.dz") || endsWith(lower, ".dict")) {
    // A .dict beside a .ifo belongs to a StarDict dictionary.
    std::string base = path.substr(0, path.size() - (endsWith(lower, ".dz") ? 8 : 5));
    if (endsWith(lower, ".index")) return Format::dictd;
    return fileExists(base + ".ifo") ? Format::stardict : Format::dictd;
  }
  if (endsWith(lower, ".ifo") || endsWith(lower, ".idx.gz") || endsWith(lower, ".syn")) {
    return Format::stardict;
  }
  if (endsWith(lower, ".idx")) {
    std::string base = path.substr(0, path.size() - 4);
    if (fileExists(base + ".ifo")) return Format::stardict;
  }
  if (endsWith(lower, ".dsl") || endsWith(lower, ".dsl.dz")) return Format::dsl;
  // An .mdd names the .mdx beside it.
  if (endsWith(lower, ".mdx") || endsWith(lower, ".mdd")) return Format::mdict;
  if (endsWith(lower, ".xdxf") || endsWith(lower, ".xdxf.dz") || endsWith(lower, ".xdxf.gz")) {
    return Format::xdxf;
  }
  const bool textName =
      endsWith(lower, ".txt") || endsWith(lower, ".tsv") || endsWith(lower, ".tab");
  if (!textName) {
    // A base name of a dictd or StarDict dictionary, or a file to look into.
    if (fileExists(path + ".index")) return Format::dictd;
    if (fileExists(path + ".ifo")) return Format::stardict;
  }
  std::string head = readFileBytes(path).substr(0, 64);
  if (startsWith(head, "StarDict's dict ifo file")) return Format::stardict;
  // MDict: a 32-bit size, then the header in UTF-16LE.
  if (head.size() >= 26 &&
      head.compare(4, 22, std::string("<\0D\0i\0c\0t\0i\0o\0n\0a\0r\0y\0", 22)) == 0) {
    return Format::mdict;
  }
  if (startsWith(head, "<?xml") || startsWith(head, "\xEF\xBB\xBF<?xml") ||
      startsWith(head, "<xdxf")) {
    return Format::xdxf;
  }
  // A byte-order mark alone makes a DSL file only of a name that says nothing: a text
  // file in UTF-16 is tab-separated text.
  const bool utf16Mark = startsWith(head, "\xFF\xFE") || startsWith(head, "\xFE\xFF");
  if ((utf16Mark && !textName) || startsWith(head, "\xEF\xBB\xBF#") || startsWith(head, "#NAME") ||
      (head.size() >= 2 && head[0] == '#' && head[1] == '\0')) {
    return Format::dsl;
  }
  return Format::tab;
}

}  // namespace idxc
