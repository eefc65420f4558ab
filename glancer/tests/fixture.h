// Glancer's windows on a copy of the program's directory, made in the program's order,
// with the record view, the message boxes and the file dialogs answered by the test.
#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/tests/testdicts.h"
#include "client/ui/aboutform.h"
#include "client/ui/browser.h"
#include "client/ui/filedialogs.h"
#include "client/ui/messages.h"
#include "glancer/windows.h"

// Records where it was sent; shows nothing.
class TRecordingBrowser : public TBrowser {
 public:
  using TBrowser::TBrowser;
  void Navigate(const QString& target) override { Visited << target; }
  void GoBack() override {}
  void GoForward() override {}
  void Stop() override {}
  bool CanGoBack() const override { return false; }
  bool CanGoForward() const override { return false; }
  TReadyState ReadyState() const override { return TReadyState::Complete; }
  QString Location() const override { return Visited.isEmpty() ? QString() : Visited.last(); }
  QString LocationFile() const override { return Location(); }
  void Highlight(const QString& text) override { Highlighted = text; }
  void ReadPage(std::function<void(const TPageText&)> done) override { done(TPageText()); }
  void AllowDictionaries(const QStringList& indexFiles) override { Allowed = indexFiles; }
  QStringList Visited;
  QStringList Allowed;  // the dictionaries whose files the page may name
  QString Highlighted;
};

class TGlancerRun {
 public:
  // A copy of the program's directory (libraries, data; no dictionaries).
  TGlancerRun();
  ~TGlancerRun();

  std::string Dir() const;  // with a trailing '/'
  std::string Path(const std::string& name) const { return Dir() + name; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  // Three dictionaries A, B, C holding "word" (A twice), "wolf" in B, a set file
  // listing them, A active, B and C as given.
  void WriteThreeDicts(int activeB = 1, int activeC = 1);
  void WriteDict(const std::string& file, const testdicts::Dict& dict) const;
  void WriteSet(const std::string& name,
                const std::vector<std::pair<std::string, int>>& dicts) const;

  // Makes the state and the four windows, then runs the start-up.
  void Start(bool useRealBrowser = false);
  // Shuts down and destroys the windows in reverse order, then the state.
  void Stop();

  THintForm* Hint = nullptr;
  TDictForm* Dicts = nullptr;
  TAboutForm* About = nullptr;
  TOptionsForm* Options = nullptr;
  TRecordingBrowser* Browser = nullptr;
  QStringList Messages;         // "caption|text", of the plain boxes and the Keep/Remove box
  bool RemoveAnswer = false;    // the Keep/Remove box's answer: Keep
  QRect Area{0, 0, 1000, 800};  // the screens' available area, set before the start-up
  TScriptedFileDialogs FileDialogs;
  QString TempDir() const { return temp.path() + "/"; }
  QStringList TempFilesLeft() const;

 private:
  QTemporaryDir program;
  QTemporaryDir temp;
  QTemporaryDir runtime;  // the named events of this run, apart from any other Glancer
  // The boxes, into Messages; the Keep/Remove box answered by RemoveAnswer.
  class TBoxes : public TMessages {
   public:
    explicit TBoxes(TGlancerRun& owner) : run(owner) {}
    void error(QWidget*, const QString& caption, const QString& text) override;
    void information(QWidget*, const QString& caption, const QString& text) override;
    int choose(QWidget*, const QString& caption, const QString& text, const QStringList& buttons,
               int defaultButton) override;

   private:
    TGlancerRun& run;
  };
  TBoxes boxes{*this};
  std::unique_ptr<TFileDialogsScope> dialogsScope;
  std::unique_ptr<TGlancer> glancer;
  std::unique_ptr<TGlancerWindows> windows;
};
