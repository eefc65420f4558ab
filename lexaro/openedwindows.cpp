/*
 * Keeps the card entries in a list and decides which card takes each key. A call first purges
 * closed entries, then looks for a card with the same key, then for a card that is not permanent;
 * only then does the factory make a new one, placed at the given bounds or in the cascade.
 * TouchCard moves a card to the front and makes its view flags the default for new cards. Restore
 * and save go through the WINDOW subsections of the settings tree.
 */
#include "lexaro/openedwindows.h"

#include <algorithm>

#include "bindings/treeconfdll.h"
#include "client/openeddicts.h"

namespace {
constexpr const char* kWindow = "WINDOW";
}

TOpenedWindows::TOpenedWindows(TFactory factory, TScreen screen)
    : factory_(std::move(factory)), screen_(std::move(screen)) {}

TOpenedWindows::~TOpenedWindows() = default;

TWinInfo* TOpenedWindows::Find(int id) {
  for (auto& w : windows) {
    if (w->Id == id) return w.get();
  }
  return nullptr;
}

// Purging first means a card marked closed is never handed the key.
TWinInfo& TOpenedWindows::OpenCardWindow(const std::string& key, TResult* result,
                                         std::optional<TBounds> bounds, bool permanent) {
  PurgeClosed();
  auto it = std::find_if(windows.begin(), windows.end(), [&](auto& w) { return w->Key == key; });
  if (it == windows.end()) {
    it = std::find_if(windows.begin(), windows.end(), [](auto& w) { return !w->Permanent; });
  }
  TWinInfo* info;
  if (it != windows.end()) {
    info = it->get();
  } else {
    // The entry is in the list before the factory runs, so a window that keeps the reference it is
    // given stays tied to a living entry.
    auto fresh = std::make_unique<TWinInfo>();
    fresh->Id = ++LastId;
    fresh->ViewFlags = DefaultViewFlags;
    info = fresh.get();
    windows.push_front(std::move(fresh));
    info->form = factory_(*info);
    if (bounds) {
      const TBounds placed = FitBounds ? FitBounds(*bounds) : *bounds;
      info->form->PlaceCard(placed);
      info->SetBounds(placed);
    } else {
      // Each new card moves 20 right and 20 down. Left starts over at 20 when left + 500 exceeds
      // the screen width, and top starts over when top + 400 exceeds the height; the offsets
      // persist between calls and are added to the screen's origin.
      const TScreenArea screen = screen_();
      CascadeLeft += 20;
      if (screen.Width < CascadeLeft + 500) CascadeLeft = 20;
      CascadeTop += 20;
      if (screen.Height < CascadeTop + 400) CascadeTop = 20;
      info->form->MoveCard(screen.Left + CascadeLeft, screen.Top + CascadeTop);
      info->SetBounds(info->form->CardBounds());
    }
  }
  // A reused card keeps its place in the list. Permanent toggles rather than sets, so asking for
  // it on a card that is already permanent switches it off.
  info->Key = key;
  info->form->FillCard(result);
  info->form->ShowCard();
  if (permanent) info->form->TogglePermanent();
  return *info;
}

// A closed card with this key does not count; the articles then go to a card that OpenCardWindow
// reuses or creates without a result.
void TOpenedWindows::AddRemoteArticles(const std::string& key,
                                       const std::vector<TRemoteArticle>& articles) {
  if (articles.empty()) return;
  auto it = std::find_if(windows.begin(), windows.end(),
                         [&](auto& w) { return !w->Closed && w->Key == key; });
  TWinInfo& info = it != windows.end() ? **it : OpenCardWindow(key, nullptr, std::nullopt, false);
  info.form->AddRemoteArticles(articles);
}

// The window is reset before its entry is erased, so the entry is still in the list while the
// window goes.
void TOpenedWindows::PurgeClosed() {
  // Erased one at a time: a window being destroyed may still look itself up.
  for (auto it = windows.begin(); it != windows.end();) {
    if ((*it)->Closed) {
      (*it)->form.reset();
      it = windows.erase(it);
    } else {
      ++it;
    }
  }
}

// An unknown id changes nothing; splice moves the entry without destroying it, so references to it
// stay valid.
void TOpenedWindows::TouchCard(int id) {
  auto it = std::find_if(windows.begin(), windows.end(), [&](auto& w) { return w->Id == id; });
  if (it == windows.end()) return;
  DefaultViewFlags = (*it)->ViewFlags;
  windows.splice(windows.begin(), windows, it);
}

// A key for which dicts.Read returns null is skipped. Every restored card goes through
// OpenCardWindow with permanent set, so a key met twice lands on the same card and switches it off
// again. The sections are deleted once all have been read.
void TOpenedWindows::RestoreWindows(TTreeconfDll& conf, TOpenedDicts& dicts) {
  const int count = conf.SectionCountSub(kWindow);
  for (int i = 0; i < count; ++i) {
    TBounds b;
    b.Top = conf.GetIntSubSection(kWindow, "Top", i);
    b.Left = conf.GetIntSubSection(kWindow, "Left", i);
    b.Right = conf.GetIntSubSection(kWindow, "Right", i);
    b.Bottom = conf.GetIntSubSection(kWindow, "Bottom", i);
    const char* stored = conf.GetStrSubSection(kWindow, "Key", i);
    const std::string key = stored ? stored : "";
    if (TResult* result = dicts.Read(key.c_str())) OpenCardWindow(key, result, b, true);
  }
  conf.DeleteSection(kWindow);
}

// Bounds are read back from each window before writing, so a move made since the card opened is
// saved; n addresses the fields of the section just added.
void TOpenedWindows::SaveWindows(TTreeconfDll& conf) {
  PurgeClosed();
  conf.DeleteSection(kWindow);
  for (auto& w : windows) {
    w->SetBounds(w->form->CardBounds());
    const int n = conf.AddSection(kWindow);
    conf.SetStrSubSection(kWindow, "Key", w->Key.c_str(), n);
    conf.SetIntSubSection(kWindow, "Left", w->Left, n);
    conf.SetIntSubSection(kWindow, "Top", w->Top, n);
    conf.SetIntSubSection(kWindow, "Right", w->Right, n);
    conf.SetIntSubSection(kWindow, "Bottom", w->Bottom, n);
    conf.SetIntSubSection(kWindow, "Permanent", w->Permanent ? 1 : 0, n);
  }
}
