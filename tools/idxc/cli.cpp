/*
 * Parses idxc's command line into a CommandLine: parseCommandLine walks the arguments once, takes
 * each one that does not start with '-' as an input, fills Options fields for the others and turns
 * several options into metadata entries in order. kUsage holds the help text; parsing only records
 * that -h was given. Errors come out as std::runtime_error with a message naming the bad argument.
 */
#include "tools/idxc/cli.h"

#include <stdexcept>

#include "tools/idxc/text.h"
#include "vellum/metadata.h"

namespace idxc {

namespace meta = Vellum::Metadata;

const char* const kUsage =
    "usage: idxc [options] INPUT... -o OUT.idx\n"
    "\n"
    "Compiles dictionaries into one index file. Inputs, detected from their files:\n"
    "  dictd      NAME.index with NAME.dict or NAME.dict.dz (give any of them or NAME)\n"
    "  stardict   NAME.ifo with NAME.idx (or .idx.gz), NAME.dict (or .dict.dz), NAME.syn\n"
    "  dsl        NAME.dsl or NAME.dsl.dz, UTF-16 or UTF-8\n"
    "  mdict      NAME.mdx with NAME.mdd, NAME.1.mdd ... beside it (versions 1.x, 2.x)\n"
    "  xdxf       NAME.xdxf, NAME.xdxf.dz or NAME.xdxf.gz (visual or logical format)\n"
    "  tab        text lines: key TAB article (\\n in the article is a line break)\n"
    "Each input is one source of the index, numbered from 0 in the order given.\n"
    "Inputs without a single headword give a warning and no index (exit status 1).\n"
    "The files articles name (an MDict's .mdd files, a StarDict res/ folder beside\n"
    "the .ifo, a DSL's NAME.dsl.files.zip or NAME.dsl.files/ folder) go to OUT.res\n"
    "beside OUT.idx.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE        the index file to write (replaced only when done)\n"
    "  -f, --format FMT         read every input as FMT: auto, dictd, stardict, dsl,\n"
    "                           mdict, xdxf, tab\n"
    "      --input-encoding ENC encoding of inputs that do not declare one (default UTF-8)\n"
    "  -e, --encoding ENC       encoding of the index: UTF-8 (default) or a code page such\n"
    "                           as windows-1251; characters it lacks become &#N; in\n"
    "                           articles, headwords holding them are left out\n"
    "      --name TEXT          INFO.DictionaryName\n"
    "      --info TEXT          INFO.DictionaryInfo\n"
    "      --icon-text TEXT     INFO.IconText (the dictionary bar's label)\n"
    "      --case-sensitive     OPTIONS.CaseSensitive=1 (default 0)\n"
    "      --language-file FILE OPTIONS.LanguageFile (default: utf8.lang for UTF-8,\n"
    "                           russian-1251.lang for windows-1251, else english.lang)\n"
    "  -m, --meta NAME=VALUE    any metadata entry, for example SOURCES.0.SourceName=Mine\n"
    "                           or INFO.KeyLanguage=de (the headwords' language, which\n"
    "                           DSL and XDXF inputs give themselves);\n"
    "                           an empty VALUE leaves the entry out\n"
    "      --fulltext-limit N   articles kept for one full-text word (default 1000)\n"
    "      --max-expansion N    a compressed input may inflate to N times its size\n"
    "                           (default 64, at least 64 MiB; 0: no bound but the\n"
    "                           memory available); past that the input is refused\n"
    "      --no-fulltext        no full-text entries (search index 2)\n"
    "  -q, --quiet              no progress and no summary\n"
    "  -h, --help               this text\n";

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  Options& o = cl.options;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An empty argument and a bare "-" count as inputs, as does everything after "--".
    if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
      o.inputs.push_back(a);
      continue;
    }
    std::string name = a, inlineValue;
    bool hasInline = false;
    // Only long options may carry their value after '=', as --output=a.idx; a short option written
    // -o=a.idx matches no name and is reported as unknown.
    if (startsWith(a, "--")) {
      const size_t eq = a.find('=');
      if (eq != std::string::npos) {
        name = a.substr(0, eq);
        inlineValue = a.substr(eq + 1);
        hasInline = true;
      }
    }
    // value() takes the inline value if there is one, else consumes the next argument, advancing i
    // so it is not read again as an input; that argument is taken even when it starts with '-'.
    auto value = [&]() -> std::string {
      if (hasInline) return inlineValue;
      if (i + 1 >= args.size()) throw std::runtime_error("option " + name + " needs a value");
      return args[++i];
    };
    if (name == "--") {
      optionsEnd = true;
    } else if (name == "-o" || name == "--output") {
      // A repeated -o keeps the last value.
      o.output = value();
    } else if (name == "-f" || name == "--format") {
      const std::string v = value();
      if (!parseFormat(v, &o.format)) throw std::runtime_error("unknown format " + v);
    } else if (name == "--input-encoding") {
      o.read.inputEncoding = value();
    } else if (name == "-e" || name == "--encoding") {
      o.encoding = value();
    } else if (name == "--name") {
      // Metadata entries are appended in command-line order; giving an option twice adds a second
      // entry rather than replacing the first.
      o.metadata.emplace_back(meta::name(meta::kInfo, meta::kDictionaryName), value());
    } else if (name == "--info") {
      o.metadata.emplace_back(meta::name(meta::kInfo, meta::kDictionaryInfo), value());
    } else if (name == "--icon-text") {
      o.metadata.emplace_back(meta::name(meta::kInfo, meta::kIconText), value());
    } else if (name == "--case-sensitive") {
      // A flag: it takes no value, so the next argument is left alone.
      o.metadata.emplace_back(meta::name(meta::kOptions, meta::kCaseSensitive), "1");
    } else if (name == "--language-file") {
      o.metadata.emplace_back(meta::name(meta::kOptions, meta::kLanguageFile), value());
    } else if (name == "-m" || name == "--meta") {
      const std::string v = value();
      const size_t eq = v.find('=');
      // An empty NAME is refused but an empty VALUE is kept, since NAME= is how an entry is left
      // out.
      if (eq == std::string::npos || eq == 0) {
        throw std::runtime_error("--meta wants NAME=VALUE, not " + v);
      }
      o.metadata.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (name == "--fulltext-limit") {
      const std::string v = value();
      // At most nine digits keeps the number below 10^9, so std::stoul cannot go out of range and
      // no sign or space gets through.
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        throw std::runtime_error("--fulltext-limit wants a number, not " + v);
      }
      o.fulltextLimit = std::stoul(v);
    } else if (name == "--max-expansion") {
      const std::string v = value();
      if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) {
        throw std::runtime_error("--max-expansion wants a number, not " + v);
      }
      // Same check as above; 0 is accepted.
      o.read.maxExpansion = std::stoull(v);
    } else if (name == "--no-fulltext") {
      o.fulltext = false;
    } else if (name == "-q" || name == "--quiet") {
      cl.quiet = true;
    } else if (name == "-h" || name == "--help") {
      cl.help = true;
    } else {
      // The message quotes the whole argument, inline value included.
      throw std::runtime_error("unknown option " + a);
    }
  }
  // With -h the input and output checks are skipped, so idxc -h alone parses, though an unknown
  // option before or after it still throws.
  if (!cl.help) {
    // Without -h at least one input and an output are required, and a missing input is reported
    // first.
    if (o.inputs.empty()) throw std::runtime_error("no input given");
    if (o.output.empty()) throw std::runtime_error("no output given (-o OUT.idx)");
  }
  return cl;
}

}  // namespace idxc
