/*
 * Sets up a temporary program folder for Lexaro's tests: the libraries and language files are
 * copied in from the build's binary folder, the folder is made current, and the fake messages,
 * file dialogs and keyboard layout are installed while the object lives. Tests then write sources
 * and settings into it, compile dictionaries with idxc, start a TQueryForm on it, and read back
 * the sections and items of the INI files the program writes.
 */
#include "lexaro/tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "lexaro/queryform.h"

TProgramDir::TProgramDir(bool withReader) : oldCurrent_(QDir::currentPath()) {
  QDir bin(LEXARO_BIN_DIR);
  QStringList wanted = {"Keyscan.so", "Treeconf.so", "Glossa.so"};
  // Reader.so is copied only on request, so a test can start the program without it.
  if (withReader) wanted << "Reader.so";
  wanted << bin.entryList({"*.lang", "Lexaro_*.lng"}, QDir::Files);
  for (const QString& f : wanted) QFile::copy(bin.filePath(f), dir_.filePath(f));
  // The libraries are looked for in the current directory once the program's own
  // folder (the test's) has none.
  QDir::setCurrent(dir_.path());
  TMessages::setCurrent(&messages);
  TFileDialogs::setCurrent(&dialogs);
  lexaro::TKeyboardLayout::setCurrent(&layout);
}

TProgramDir::~TProgramDir() {
  // Undoes the constructor: the fakes are cleared and the old current directory is restored.
  TMessages::setCurrent(nullptr);
  TFileDialogs::setCurrent(nullptr);
  lexaro::TKeyboardLayout::setCurrent(nullptr);
  QDir::setCurrent(oldCurrent_);
}

QString TProgramDir::dict(const QString& name, const QStringList& lines, const QStringList& options,
                          bool caseSensitive) {
  QString source = file(name + ".txt");
  write(name + ".txt", lines.join('\n').toUtf8() + '\n');
  QString out = file(name);
  // idxc compiles the tab-separated source quietly into out. A failure, or a run longer than 60 s,
  // gives an empty path and logs idxc's stderr.
  QProcess idxc;
  idxc.start(QString(LEXARO_BIN_DIR) + "/idxc",
             QStringList{"-q", "-f", "tab"} + options +
                 (caseSensitive ? QStringList{"--case-sensitive"} : QStringList{}) +
                 QStringList{source, "-o", out});
  if (!idxc.waitForFinished(60000) || idxc.exitCode() != 0) {
    qWarning() << "idxc failed:" << idxc.readAllStandardError();
    return QString();
  }
  return out;
}

void TProgramDir::addMorphology() {
  QDir bin(LEXARO_BIN_DIR);
  for (const char* f : {"mcr.so", "zal.mcr"}) QFile::copy(bin.filePath(f), dir_.filePath(f));
}

void TProgramDir::write(const QString& name, const QByteArray& bytes) {
  QFile f(file(name));
  // A file that cannot be written ends the whole test run at once.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qFatal("cannot write %s", qPrintable(name));
  f.write(bytes);
}

QByteArray TProgramDir::read(const QString& name) const {
  QFile f(file(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each entry becomes a [DICTIONARY] section with DictFile and Active, followed by a blank line,
// with CRLF line ends throughout.
void TProgramDir::writeSet(const QString& name, const QList<QPair<QString, int>>& dicts) {
  QByteArray out;
  for (const auto& [path, active] : dicts) {
    out += "[DICTIONARY]\r\nDictFile=" + path.toUtf8() +
           "\r\nActive=" + QByteArray::number(active) + "\r\n\r\n";
  }
  write(name, out);
}

namespace {
// Items of every occurrence of a section, in file order.
QList<QList<QPair<QString, QString>>> sectionsOf(const QByteArray& bytes, const QString& section) {
  QList<QList<QPair<QString, QString>>> out;
  bool in = false;
  // Lines are split on LF and a trailing CR is dropped, so CRLF and LF files parse alike. Each
  // header of the wanted section starts a new list, and items under other sections or before any
  // header are skipped.
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith('[')) {
      in = QString::fromUtf8(line.mid(1, line.indexOf(']') - 1)) == section;
      if (in) out.append(QList<QPair<QString, QString>>());
      continue;
    }
    if (!in || line.isEmpty()) continue;
    int eq = line.indexOf('=');
    QString name = QString::fromUtf8(eq < 0 ? line : line.left(eq));
    // An item without '=' gets an empty but non-null value, whereas value() returns a null string
    // for an item that is absent.
    QString value = eq < 0 ? QString("") : QString::fromUtf8(line.mid(eq + 1));
    out.last().append({name, value});
  }
  return out;
}
}  // namespace

QString TProgramDir::value(const QString& file, const QString& section, const QString& item,
                           int n) const {
  auto all = sectionsOf(read(file), section);
  // n picks the occurrence, 0 for the first; an n past the last occurrence gives a null string.
  if (n >= all.size()) return QString();
  for (const auto& [name, v] : all[n]) {
    if (name == item) return v;
  }
  return QString();
}

QStringList TProgramDir::itemNames(const QString& file, const QString& section) const {
  QStringList out;
  auto all = sectionsOf(read(file), section);
  if (!all.isEmpty()) {
    // Only the first occurrence's names are taken, in file order and with duplicates kept.
    for (const auto& item : all[0]) out << item.first;
  }
  return out;
}

int TProgramDir::sections(const QString& file, const QString& section) const {
  return sectionsOf(read(file), section).size();
}

std::unique_ptr<TQueryForm> TProgramDir::start() { return std::make_unique<TQueryForm>(path()); }
