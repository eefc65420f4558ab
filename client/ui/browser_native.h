// TNativeBrowser: TBrowser with the article view of ours (a QTextBrowser) for record
// pages and, from the first web page on, the web view of the plug-in library beside
// it; one history across both. See browser.h.
#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <memory>
#include <vector>

#include "client/resources.h"
#include "client/ui/browser.h"

class QLabel;
class QLineEdit;
class QStackedLayout;
class TWebPane;

// The article view: Qt's rich text, with resources only from allowed folders, the
// reader's menu (Copy, Copy all, Select all), double-click on a word and Ctrl+wheel.
class TArticleText : public QTextBrowser {
  Q_OBJECT

 public:
  explicit TArticleText(QWidget* parent);
  QVariant loadResource(int type, const QUrl& name) override;

  QStringList Folders;  // canonical, each with a trailing '/'
  QString SheetFolder;  // the folder of the style sheet the page links
  QString Base;         // what relative names resolve against
  // The resource files of the dictionaries shown, looked in before Folders.
  std::vector<std::shared_ptr<const resources::TResourceFile>> Resources;

  // The bytes of the file an article names (url as it is written: relative, "file://",
  // "sound://"): from Resources by its name relative to the article, else from a file
  // in Folders. False when there is none it may read.
  bool readNamed(const QUrl& url, QByteArray* bytes, QString* fileName) const;

  // Whether path (any form) lies in one of Folders once links are resolved.
  bool allowed(const QString& path) const;

 signals:
  void wordChosen(const QString& word);
  void zoomStep(int step);      // +1, -1
  void historyStep(bool back);  // the mouse's back and forward buttons

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

class TNativeBrowser : public TBrowser {
  Q_OBJECT

 public:
  explicit TNativeBrowser(QWidget* parent);
  ~TNativeBrowser() override;

  void Navigate(const QString& target) override;
  void GoBack() override;
  void GoForward() override;
  void Stop() override;
  bool CanGoBack() const override;
  bool CanGoForward() const override;
  TReadyState ReadyState() const override;
  QString Location() const override;
  QString LocationFile() const override;
  void Highlight(const QString& text) override;
  void ReadPage(std::function<void(const TPageText&)> done) override;
  void AllowFolders(const QStringList& folders) override;
  void AllowDictionaries(const QStringList& indexFiles) override;
  bool PlaySound(const QUrl& url) override;
  void SetZoom(int percent) override;
  int Zoom() const override { return zoom_; }
  void ScrollToAnchor(const QString& name) override;

  // The find bar: shown with the text field focused.
  void ShowFind();
  void FindNext(bool backward);
  void CloseFind();

  // The article view's style sheet for the sheet a page links (record.css): the view's
  // own sheet beside it, with its dark part when the palette is dark.
  static QString viewStyleSheet(const QString& linkedSheet, bool dark);
  // The article's HTML as the view lays it out (see the .cpp): plain-text articles
  // marked line by line (*plain then true), scripts taken out.
  static QString prepareHtml(const QString& html, bool* plain = nullptr);
  // Article colours that read badly on background, turned to their counterparts of the
  // same hue and the other lightness.
  static QColor readableOn(const QColor& colour, const QColor& background);
  static void warmUp();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  struct TEntry {
    QString Target;  // an absolute path, or an address
    bool Web = false;
    int Scroll = 0;
    QStringList Folders;  // the folders allowed when it was asked for
    std::vector<std::shared_ptr<const resources::TResourceFile>> Resources;  // and resources
  };

  void show(int index);
  void showArticle(const TEntry& entry);
  void setArticle(const QString& html, const QString& base);
  void layoutPlainText();
  void spaceLines();
  void adjustColours();
  void finishArticle(bool ok);
  bool ensureWeb();
  void webUrlChanged(const QUrl& url);
  void keepScroll();
  const TEntry* current() const;
  bool showingWeb() const;
  void zoomStep(int step);
  void applyZoom();

  QStackedLayout* stack_ = nullptr;
  TArticleText* text_ = nullptr;
  QWidget* findBar_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
  QLabel* findState_ = nullptr;
  std::unique_ptr<TWebPane> web_;
  std::vector<TEntry> history_;
  int index_ = -1;
  bool loading_ = false;
  bool webAsked_ = false;  // a load of ours is under way in the web view
  int generation_ = 0;
  int zoom_ = 100;
  QString highlight_;
};
