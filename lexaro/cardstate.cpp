/*
 * Holds what one card shows: its result, the chosen dictionary and record, remote articles, and
 * snapshots of earlier states by location. Pages are written as temporary files held for the
 * state's life and listed in its TWinInfo, and the all-dictionaries page is cached per result.
 * Results pass through keepResult into a bounded list, and are freed either when evicted or in the
 * destructor.
 */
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

// Turns every newline but one in the last byte into a space, in place: "a\nb\n" of length 4
// becomes "a b\n". Lengths of 0 or 1 change nothing.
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
  // False when either record or either key is null, so the end of a chain never matches.
  return a && b && a->key && b->key && std::strcmp(a->key, b->key) == 0;
}

}  // namespace

QString TCardContext::text(const char* key, const char* english) const {
  // With no Message function, or an empty translation, the English text is used.
  const QString t = Message ? Message(QString::fromLatin1(key)) : QString();
  return t.isEmpty() ? QString::fromLatin1(english) : t;
}

int TCardContext::zoom() const {
  const int z = Zoom ? Zoom() : 100;
  // Anything outside 30–300, for example 20 or 500, gives 100.
  return z >= 30 && z <= 300 ? z : 100;
}

TCardState::TCardState(TCardContext& cardContext, TWinInfo& cardInfo)
    : context(cardContext), info(cardInfo) {}

TCardState::~TCardState() {
  // CardResult may have been set by Restore without passing keepResult; adding it only when absent
  // keeps it from being freed twice.
  if (CardResult && std::find(results_.begin(), results_.end(), CardResult) == results_.end())
    results_.push_back(CardResult);
  if (context.Dicts) {
    for (TResult* r : results_) context.Dicts->FreeResult(r);
  }
  results_.clear();
  CardResult = nullptr;
  DeleteTempFiles();
}

void TCardState::keepResult(TResult* result) {
  // A null or already kept result changes nothing, so its place in the order stays.
  if (!result || std::find(results_.begin(), results_.end(), result) != results_.end()) return;
  results_.push_back(result);
  while (results_.size() > kKeptResults) {
    // Evicts the oldest result that is neither the one just kept nor the one shown, and with it
    // every snapshot and cached all-page pointing at it, so none refers to a freed result.
    auto oldest = std::find_if(results_.begin(), results_.end(),
                               [&](TResult* r) { return r != result && r != CardResult; });
    TResult* gone = *oldest;
    results_.erase(oldest);
    std::erase_if(snapshots_, [&](const auto& s) { return s.second.Result == gone; });
    allPages_.erase(gone);
    if (context.Dicts) context.Dicts->FreeResult(gone);
  }
}

void TCardState::Fill(TResult* result) {
  keepResult(result);
  CardResult = result;
  Remote.clear();
  RemoteIndex = -1;
  CurrentDict = result ? result->First() : nullptr;
  // A new result drops the remote articles and selects its first dictionary and that dictionary's
  // first record.
  CurrentRecord = CurrentDict ? const_cast<IndexRecord*>(CurrentDict->First()) : nullptr;
}

QStringList TCardState::DictNames() const {
  QStringList names;
  if (CardResult) {
    for (TRecordSet* set : CardResult->Items()) {
      names << fromCodePage(context.Dicts->GetDictInfo(set->DictId)->Value("DictionaryName"));
    }
  }
  // Local names come first, then remote ones: the numbering ChooseDict and RenderAll use.
  for (const TRemoteArticle& a : Remote) names << QString::fromStdString(a.Name);
  return names;
}

void TCardState::AddRemote(const std::vector<TRemoteArticle>& articles) {
  Remote.insert(Remote.end(), articles.begin(), articles.end());
  // The page of every dictionary is written again with them.
  allPages_.erase(CardResult);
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
  // html lives only for this call; Render writes the page from it before returning.
  IndexRecord record{};
  record.key = const_cast<char*>(info.Key.c_str());
  record.text = const_cast<char*>(html.constData());
  record.length = int(html.size());
  return Render(&record, failure);
}

QStringList TCardState::SourceNames(const TRecordSet* set) const {
  QStringList names;
  if (!set) return names;
  // One name per record of the set, taken from the source that record came from.
  for (const IndexRecord* r : set->Items()) {
    names << fromCodePage(
        context.Dicts->GetSourceInfo(set->DictId, r->source)->Value("SourceName"));
  }
  return names;
}

bool TCardState::ChooseDict(int index) {
  const int local = CardResult ? CardResult->Count() : 0;
  if (index < 0 || index >= local + int(Remote.size())) return false;
  // Indices below the local count pick a local dictionary, the rest a remote article. With 3 local
  // and 2 remote, index 4 gives RemoteIndex 1 and no CurrentDict. CurrentRecord is left as it was.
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
  // A record has a next location when the record after it in the chain carries the same key.
  return record && sameKey(record->next, record);
}

bool TCardState::IsFirstLocation(const IndexRecord* record) const {
  // With no dictionary chosen, every record counts as first.
  return !CurrentDict || CurrentDict->At(0) == record;
}

std::string TCardState::Render(const IndexRecord* record, QString* failure) {
  // A null text reads as empty and a negative length as 0.
  const std::string_view text(record->text ? record->text : "",
                              record->text ? size_t(std::max(record->length, 0)) : 0);
  return hold(recordpage::write(context.TempDir, record->key ? record->key : "", text,
                                context.ProgramDir, recordpage::TLineEnds::lf),
              failure);
}

std::string TCardState::hold(platform::THeldTempFile f, QString* failure) {
  // An empty path marks a failed write, with the cause as an error number for strerror in Error;
  // failure must then be non-null.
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
  // The returned path is the copy in info.TempFiles, by which DeleteTempFiles later finds it.
  return info.TempFiles.back();
}

std::string TCardState::DictAnchor(int dict) { return "dict-" + std::to_string(dict); }

std::string TCardState::SourceAnchor(int dict, int source) {
  // For dict 2, source 1: "dict-2-1".
  return DictAnchor(dict) + "-" + std::to_string(source);
}

std::string TCardState::RenderAll(QString* failure) {
  auto view = [](const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); };
  const int local = CardResult ? CardResult->Count() : 0;
  // What the sections point into, made first so that nothing moves under them.
  std::vector<std::vector<std::string>> anchors(size_t(local) + Remote.size());
  std::vector<QByteArray> names, remoteTexts;
  // The first pass gathers every name, text and anchor; only the second takes string_views into
  // them, once no vector grows again.
  for (int i = 0; i < local; ++i) {
    const TRecordSet* set = CardResult->At(i);
    names.emplace_back(context.Dicts->GetDictInfo(set->DictId)->Value("DictionaryName"));
    // Each local dictionary's anchors are its own, then one per source: a[0] names the section and
    // a[j + 1] marks source j.
    anchors[size_t(i)].push_back(DictAnchor(i));
    for (int j = 0; j < set->Count(); ++j) anchors[size_t(i)].push_back(SourceAnchor(i, j));
  }
  for (size_t k = 0; k < Remote.size(); ++k) {
    names.push_back(toCodePage(QString::fromStdString(Remote[k].Name)));
    remoteTexts.push_back(
        toCodePage("<pre>" + QString::fromStdString(Remote[k].Text).toHtmlEscaped() + "</pre>"));
    anchors[size_t(local) + k].push_back(DictAnchor(local + int(k)));
  }
  std::vector<recordpage::TSection> sections;
  for (int i = 0; i < local + int(Remote.size()); ++i) {
    const std::vector<std::string>& a = anchors[size_t(i)];
    recordpage::TSection section{view(names[size_t(i)]), a[0], {}};
    if (i >= local) {
      // A remote dictionary is a single text with no anchor.
      section.Texts.emplace_back(std::string_view(), view(remoteTexts[size_t(i - local)]));
    } else {
      const TRecordSet* set = CardResult->At(i);
      for (int j = 0; j < set->Count(); ++j) {
        auto* first = const_cast<IndexRecord*>(set->At(j));
        // Within a source the walk follows only same-key locations; the first gets the source
        // anchor, later ones none.
        for (IndexRecord* r = first; r; r = HasNextLocation(r) ? r->next : nullptr) {
          // Newlines are replaced in the record's own buffer, for good, not only in the page.
          FoldLineBreaks(r);
          const std::string_view text(r->text ? r->text : "",
                                      r->text ? size_t(std::max(r->length, 0)) : 0);
          section.Texts.emplace_back(
              r == first ? std::string_view(a[size_t(j) + 1]) : std::string_view(), text);
        }
      }
    }
    sections.push_back(std::move(section));
  }
  std::string path = hold(
      recordpage::writeAllDictionaries(context.TempDir, info.Key, sections, context.ProgramDir),
      failure);
  // Only a page actually written is cached for the current result.
  if (!path.empty()) allPages_[CardResult] = path;
  return path;
}

std::string TCardState::AllPage() const {
  // Empty when no all-page is cached for the current result, as after AddRemote or after that
  // result was evicted.
  const auto it = allPages_.find(CardResult);
  return it == allPages_.end() ? std::string() : it->second;
}

void TCardState::Keep(const std::string& location, TCardSnapshot snapshot) {
  // An empty location is never kept; a location kept again replaces its snapshot.
  if (!location.empty()) snapshots_[location] = std::move(snapshot);
}

const TCardSnapshot* TCardState::Snapshot(const std::string& location) const {
  const auto it = snapshots_.find(location);
  return it == snapshots_.end() ? nullptr : &it->second;
}

void TCardState::Restore(const TCardSnapshot& s) {
  CardResult = s.Result;
  Remote = s.Remote;
  info.Key = s.Key;
  const int local = CardResult ? CardResult->Count() : 0;
  // The dictionary index is split as in ChooseDict; a negative one gives neither a dictionary nor
  // a remote article.
  RemoteIndex = s.Dict >= local ? s.Dict - local : -1;
  CurrentDict = s.Dict >= 0 && s.Dict < local ? CardResult->At(s.Dict) : nullptr;
  CurrentRecord = s.Record;
}

TCardSnapshot TCardState::Current() const {
  TCardSnapshot s;
  s.Result = CardResult;
  s.Remote = Remote;
  s.Key = info.Key;
  s.Record = CurrentRecord;
  return s;
}

void TCardState::FoldLineBreaks(IndexRecord* record) {
  if (record) cardrules::foldLineBreaks(record->text, record->length);
}

void TCardState::DeleteTempFiles() {
  for (platform::THeldTempFile& f : held_) {
    // Held files leave the list first, so the loop below does not remove them a second time.
    std::erase(info.TempFiles, f.Path);
    platform::releaseHeldTempFile(f, true);
  }
  held_.clear();
  // What remains in TempFiles, files this state does not hold, is removed by path.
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
  // The lower-cased key is followed by a closing quote.
  return context.text("CardReadWikipedia", "Read Wikipedia article on ") +
         fromCodePage(info.Key).toLower() + "'";
}

std::string TCardState::WikipediaAddress() const {
  const QByteArray key = fromCodePage(info.Key).toLower().toUtf8();
  // With no WikipediaURL the address is the encoded key alone.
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
  // replaceFile takes a list of pieces; here bytes is the only one.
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
  // Saving a file onto itself does nothing; a target that does not exist yet has an empty
  // canonical path and so never matches.
  if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) return true;
  QByteArray page;
  if (!readFile(source, &page, error)) return false;
  if (target.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    // The article's text: the page's body, its lines as the page breaks them.
    std::string_view html(page.constData(), size_t(page.size()));
    // The lower-cased copy only finds the offset, which holds for page too since ASCII
    // lower-casing keeps lengths; seven bytes skip "</head>" itself. Without a head the whole page
    // is converted.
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
      // Each dictionary gives its first record and every record chained after it, whatever the
      // key; records without text are left out.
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
  // A sheet that cannot be read is reported as an error, though the page itself is already
  // written.
  return readFile(sheet, &bytes, error) && replaceWith(copy, bytes, error);
}

TResult* TCardState::ReadReference(const QByteArray& key, bool* missing) {
  *missing = false;
  // With no dictionaries or an empty key the answer is null with missing false; missing is true
  // only when a read finds nothing.
  if (!context.Dicts || key.isEmpty()) return nullptr;
  TResult* result = context.Dicts->Read(key.constData());
  if (!result || result->Count() == 0) {
    if (result) context.Dicts->FreeResult(result);
    *missing = true;
    return nullptr;
  }
  // Only a found reference changes the card's key.
  info.Key = key.toStdString();
  return result;
}

// Toggles bit and returns the new flags: flags 5 with bit 4 give 1.
int TCardState::SwitchView(int bit) { return info.ViewFlags ^= bit; }

bool TCardState::TogglePermanent() { return info.Permanent = !info.Permanent; }
