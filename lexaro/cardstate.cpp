#include "lexaro/cardstate.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "client/openeddicts.h"
#include "client/recordpage.h"
#include "client/ui/codepage.h"
#include "client/ui/messages.h"
#include "platform/replacefile.h"
#include "text/plaintext.h"
#include "text/url.h"

namespace cardrules {

void foldLineBreaks(char* text, int length) {
  if (!text) return;
  for (int i = 0; i + 1 < length; ++i) {
    if (text[i] == '\n') text[i] = ' ';
  }
}

std::string wikipediaAddress(std::string_view prefix, std::string_view lowerKeyUtf8) {
  std::string out(prefix);
  text::appendPercentEncoded(out, lowerKeyUtf8);
  return out;
}

}  // namespace cardrules

namespace {

bool sameKey(const IndexRecord* a, const IndexRecord* b) {
  return a && b && a->key && b->key && std::strcmp(a->key, b->key) == 0;
}

}  // namespace

QString TCardContext::text(const char* key, const char* english) const {
  const QString t = Message ? Message(QString::fromLatin1(key)) : QString();
  return t.isEmpty() ? QString::fromLatin1(english) : t;
}

int TCardContext::zoom() const {
  const int z = Zoom ? Zoom() : 100;
  return z >= 30 && z <= 300 ? z : 100;
}

TCardState::TCardState(TCardContext& cardContext, TWinInfo& cardInfo)
    : context(cardContext), info(cardInfo) {}

TCardState::~TCardState() {
  if (CardResult && context.Dicts) context.Dicts->FreeResult(CardResult);
  CardResult = nullptr;
  DeleteTempFiles();
}

void TCardState::Fill(TResult* result) {
  if (CardResult && context.Dicts) context.Dicts->FreeResult(CardResult);
  CardResult = result;
  Remote.clear();
  RemoteIndex = -1;
  CurrentDict = result ? result->First() : nullptr;
  CurrentRecord = CurrentDict ? const_cast<IndexRecord*>(CurrentDict->First()) : nullptr;
}

QStringList TCardState::DictNames() const {
  QStringList names;
  if (CardResult) {
    for (TRecordSet* set : CardResult->Items()) {
      names << fromCodePage(context.Dicts->GetDictInfo(set->DictId)->Value("DictionaryName"));
    }
  }
  for (const TRemoteArticle& a : Remote) names << QString::fromStdString(a.Name);
  return names;
}

void TCardState::AddRemote(const std::vector<TRemoteArticle>& articles) {
  Remote.insert(Remote.end(), articles.begin(), articles.end());
}

const TRemoteArticle* TCardState::CurrentRemote() const {
  return RemoteIndex >= 0 && RemoteIndex < int(Remote.size()) ? &Remote[size_t(RemoteIndex)]
                                                              : nullptr;
}

std::string TCardState::RenderRemote(const TRemoteArticle& article, QString* failure) {
  // Dictionaries on servers answer in plain text (UTF-8); pages are in the code page.
  const QByteArray html =
      toCodePage("<h3>" + QString::fromStdString(article.Name).toHtmlEscaped() + "</h3><pre>" +
                 QString::fromStdString(article.Text).toHtmlEscaped() + "</pre>");
  IndexRecord record{};
  record.key = const_cast<char*>(info.Key.c_str());
  record.text = const_cast<char*>(html.constData());
  record.length = int(html.size());
  return Render(&record, failure);
}

QStringList TCardState::SourceNames(const TRecordSet* set) const {
  QStringList names;
  if (!set) return names;
  for (const IndexRecord* r : set->Items()) {
    names << fromCodePage(
        context.Dicts->GetSourceInfo(set->DictId, r->source)->Value("SourceName"));
  }
  return names;
}

bool TCardState::ChooseDict(int index) {
  const int local = CardResult ? CardResult->Count() : 0;
  if (index < 0 || index >= local + int(Remote.size())) return false;
  RemoteIndex = index >= local ? index - local : -1;
  CurrentDict = index < local ? CardResult->At(index) : nullptr;
  return true;
}

IndexRecord* TCardState::ChooseSource(int index) {
  if (index < 0 || !CurrentDict || index >= CurrentDict->Count()) return nullptr;
  CurrentRecord = const_cast<IndexRecord*>(CurrentDict->At(index));
  return CurrentRecord;
}

IndexRecord* TCardState::SourceRecord(int index) const {
  return CurrentDict ? const_cast<IndexRecord*>(CurrentDict->At(index)) : nullptr;
}

IndexRecord* TCardState::NextLocation() const {
  return CurrentRecord && HasNextLocation(CurrentRecord) ? CurrentRecord->next : nullptr;
}

bool TCardState::HasNextLocation(const IndexRecord* record) {
  return record && sameKey(record->next, record);
}

bool TCardState::IsFirstLocation(const IndexRecord* record) const {
  return !CurrentDict || CurrentDict->At(0) == record;
}

std::string TCardState::Render(const IndexRecord* record, QString* failure) {
  const std::string_view text(record->text ? record->text : "",
                              record->text ? size_t(std::max(record->length, 0)) : 0);
  platform::THeldTempFile f =
      recordpage::write(context.TempDir, record->key ? record->key : "", text, context.ProgramDir,
                        recordpage::TLineEnds::lf);
  if (f.Path.empty()) {
    *failure = context
                   .text("CardNoRecordFile",
                         "This article cannot be shown: no file for it could be made in the "
                         "temporary folder %1 (%2).")
                   .arg(QString::fromLocal8Bit(context.TempDir.c_str()),
                        QString::fromLocal8Bit(std::strerror(f.Error)));
    return {};
  }
  // Held while the card lists it, so that no other start takes it for a file left over.
  info.TempFiles.push_back(f.Path);
  held_.push_back(std::move(f));
  return info.TempFiles.back();
}

void TCardState::FoldLineBreaks(IndexRecord* record) {
  if (record) cardrules::foldLineBreaks(record->text, record->length);
}

void TCardState::DeleteTempFiles() {
  for (platform::THeldTempFile& f : held_) {
    std::erase(info.TempFiles, f.Path);
    platform::releaseHeldTempFile(f, true);
  }
  held_.clear();
  for (const std::string& f : info.TempFiles) QFile::remove(QString::fromStdString(f));
  info.TempFiles.clear();
}

QString TCardState::FoundInLine() const {
  const int n = CardResult ? CardResult->Count() : 0;
  return localizedCount("CardFoundInCount", n, "Found in %1 dictionary|Found in %1 dictionaries");
}

QString TCardState::StatusText(const QString& location) const {
  // A record file, or the page that says one could not be made.
  return location.startsWith("file://") || location.startsWith("data:") ? FoundInLine() : location;
}

QString TCardState::WikipediaHint() const {
  return context.text("CardReadWikipedia", "Read Wikipedia article on ") +
         fromCodePage(info.Key).toLower() + "'";
}

std::string TCardState::WikipediaAddress() const {
  const QByteArray key = fromCodePage(info.Key).toLower().toUtf8();
  return cardrules::wikipediaAddress(context.WikipediaURL ? context.WikipediaURL() : "",
                                     key.toStdString());
}

namespace {

// The bytes of path; false with the cause in *error when it cannot be read.
bool readFile(const QString& path, QByteArray* bytes, QString* error) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    *error = path + ": " + in.errorString();
    return false;
  }
  *bytes = in.readAll();
  return true;
}

bool replaceWith(const QString& target, const QByteArray& bytes, QString* error) {
  std::string why;
  if (platform::replaceFile(QFile::encodeName(target).toStdString(),
                            {std::string_view(bytes.constData(), size_t(bytes.size()))}, &why)) {
    return true;
  }
  *error = target + ": " + QString::fromLocal8Bit(why.c_str());
  return false;
}

}  // namespace

bool TCardState::SavePage(const QString& source, const QString& target, QString* error) {
  // A web page has no file to copy: nothing is saved, nothing said.
  if (source.isEmpty() || !QFileInfo(source).isFile()) return true;
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return true;
  QByteArray page;
  if (!readFile(source, &page, error)) return false;
  if (target.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    // The article's text: the page's body, its lines as the page breaks them.
    std::string_view html(page.constData(), size_t(page.size()));
    if (const qsizetype head = page.toLower().indexOf("</head>"); head >= 0)
      html.remove_prefix(size_t(head) + 7);
    std::string plain;
    text::appendPlainText(plain, html, "");
    page = QByteArray::fromStdString(plain);
  }
  return replaceWith(target, page, error);
}

bool TCardState::SaveAllPages(const QString& target, const QByteArray& title,
                              QString* error) const {
  std::vector<std::string_view> texts;
  if (CardResult) {
    for (TRecordSet* set : CardResult->Items()) {
      for (const IndexRecord* r = set->At(0); r; r = r->next) {
        if (r->text) texts.emplace_back(r->text, size_t(std::max(r->length, 0)));
      }
    }
  }
  const std::string page = recordpage::allCardsPage(title.toStdString(), texts);
  if (!replaceWith(target, QByteArray::fromStdString(page), error)) return false;
  // The sheet beside the file, unless the file went into the program's own folder.
  const QString sheet = QString::fromStdString(context.ProgramDir) + recordpage::kStyleSheet;
  const QString copy = QFileInfo(target).absolutePath() + "/" + recordpage::kStyleSheet;
  if (QFileInfo(sheet).canonicalFilePath() == QFileInfo(copy).canonicalFilePath()) return true;
  QByteArray bytes;
  return readFile(sheet, &bytes, error) && replaceWith(copy, bytes, error);
}

TResult* TCardState::ReadReference(const QByteArray& key, bool* missing) {
  *missing = false;
  if (!context.Dicts || key.isEmpty()) return nullptr;
  TResult* result = context.Dicts->Read(key.constData());
  if (!result || result->Count() == 0) {
    if (result) context.Dicts->FreeResult(result);
    *missing = true;
    return nullptr;
  }
  info.Key = key.toStdString();
  return result;
}

int TCardState::SwitchView(int bit) { return info.ViewFlags ^= bit; }

bool TCardState::TogglePermanent() { return info.Permanent = !info.Permanent; }
