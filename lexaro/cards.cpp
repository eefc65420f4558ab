/*
 * Keeps card windows as plain QTextBrowser views, listed most recently used first, each card
 * holding its window and its TResult. Opening a key reuses the card showing it, then a
 * non-permanent card, and only otherwise makes a window. Closing a window only hides it;
 * purgeClosed, run at the start of most calls, deletes hidden cards. Settings keep one WINDOW
 * section per card.
 */
#include "lexaro/cards.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>

#include "client/openeddicts.h"
#include "client/treeconfdll.h"
#include "lexaro/seams.h"

namespace {
constexpr const char* kWindow = "WINDOW";
}

TPlaceholderCards::TPlaceholderCards(TOpenedDicts& dicts) : dicts_(dicts) {}

TPlaceholderCards::~TPlaceholderCards() {
  for (auto& c : cards_) {
    delete c->Window.data();
    if (c->Result) dicts_.FreeResult(c->Result);
  }
}

// A window closed by the user is hidden rather than deleted, so invisibility marks a card to drop;
// the window and its result go with it.
void TPlaceholderCards::purgeClosed() {
  std::erase_if(cards_, [&](const std::unique_ptr<TCard>& c) {
    if (c->Window && c->Window->isVisible()) return false;
    delete c->Window.data();
    if (c->Result) dicts_.FreeResult(c->Result);
    return true;
  });
}

const std::vector<std::unique_ptr<TPlaceholderCards::TCard>>& TPlaceholderCards::cards() {
  purgeClosed();
  return cards_;
}

int TPlaceholderCards::count() const {
  int n = 0;
  // Counts visible windows without purging, so it agrees with cards() taken after a purge.
  for (auto& c : cards_) n += c->Window && c->Window->isVisible();
  return n;
}

QString TPlaceholderCards::html(const QString& key, TResult* result) {
  QString out = "<h2>" + key.toHtmlEscaped() + "</h2>";
  for (TRecordSet* set : result->Items()) {
    const char* name = dicts_.GetDictInfo(set->DictId)->Value("DictionaryName");
    out += "<h3 style='color:#555'>" + lexaro::text(name).toHtmlEscaped() + "</h3>";
    for (const IndexRecord* first : set->Items()) {
      for (const IndexRecord* r = first; r; r = r->next) {
        // Record text goes in as HTML as it stands; only the key and the dictionary names are
        // escaped.
        out += "<div>" + lexaro::text(r->text) + "</div><hr/>";
      }
    }
  }
  return out;
}

void TPlaceholderCards::fill(TCard& card, TResult* result) {
  if (card.Result) dicts_.FreeResult(card.Result);
  card.Result = result;
  card.Window->setWindowTitle(card.Key);
  card.Window->setHtml(html(card.Key, result));
}

void TPlaceholderCards::OpenCardWindow(const QString& key, TResult* result,
                                       std::optional<QRect> bounds, bool permanent) {
  purgeClosed();
  auto it = std::find_if(cards_.begin(), cards_.end(), [&](auto& c) { return c->Key == key; });
  if (it == cards_.end()) {
    // The list runs most recent first, so this is the most recently used card that is not
    // permanent.
    it = std::find_if(cards_.begin(), cards_.end(), [](auto& c) { return !c->Permanent; });
  }
  std::unique_ptr<TCard> card;
  if (it != cards_.end()) {
    card = std::move(*it);
    cards_.erase(it);
  } else {
    card = std::make_unique<TCard>();
    card->Window = new QTextBrowser;
    card->Window->setObjectName("TextForm");
    card->Window->setAttribute(Qt::WA_DeleteOnClose, false);
    card->Window->setOpenExternalLinks(true);
    if (bounds) {
      card->Window->setGeometry(bounds->left(), bounds->top(), bounds->right() - bounds->left(),
                                bounds->bottom() - bounds->top());
    } else {
      QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
      cascade_ += 20;
      // Each new window moves 20 pixels down and right; once a 500×400 area at that offset no
      // longer fits, it starts again at 20. On an 800-high screen the offset runs 20 … 400, and
      // 420 + 400 = 820 resets it.
      if (screen.width() < cascade_ + 500 || screen.height() < cascade_ + 400) cascade_ = 20;
      card->Window->setGeometry(cascade_, cascade_, 401, 377);
    }
  }
  card->Key = key;
  fill(*card, result);
  // permanent flips the flag rather than setting it, so passing it for a card already permanent
  // makes the card ordinary again.
  if (permanent) card->Permanent = !card->Permanent;
  card->Window->show();
  cards_.insert(cards_.begin(), std::move(card));
}

void TPlaceholderCards::SaveWindows(TTreeconfDll& conf) {
  purgeClosed();
  conf.DeleteSection(kWindow);
  for (auto& c : cards_) {
    QRect g = c->Window->geometry();
    int n = conf.AddSection(kWindow);
    conf.SetStrSubSection(kWindow, "Key", lexaro::bytes(c->Key).c_str(), n);
    conf.SetIntSubSection(kWindow, "Left", g.x(), n);
    conf.SetIntSubSection(kWindow, "Top", g.y(), n);
    conf.SetIntSubSection(kWindow, "Right", g.x() + g.width(), n);
    conf.SetIntSubSection(kWindow, "Bottom", g.y() + g.height(), n);
    conf.SetIntSubSection(kWindow, "Permanent", c->Permanent ? 1 : 0, n);
  }
}

void TPlaceholderCards::RestoreWindows(TTreeconfDll& conf) {
  int n = conf.SectionCountSub(kWindow);
  for (int i = 0; i < n; ++i) {
    const char* key = conf.GetStrSubSection(kWindow, "Key", i);
    QRect r;
    r.setCoords(conf.GetIntSubSection(kWindow, "Left", i), conf.GetIntSubSection(kWindow, "Top", i),
                conf.GetIntSubSection(kWindow, "Right", i),
                conf.GetIntSubSection(kWindow, "Bottom", i));
    std::string k = key ? key : "";
    TResult* result = dicts_.Read(k.c_str());
    // Each reopened card goes to the front, so the saved order comes back reversed; a key with no
    // result is skipped, and a second section with the same key reopens the same card, flipping
    // Permanent again.
    if (result) OpenCardWindow(lexaro::text(k), result, r, true);
  }
  // The sections are gone once read; SaveWindows writes them anew.
  conf.DeleteSection(kWindow);
}
