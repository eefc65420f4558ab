/*
 * Sets up one isolated Glancer run. The constructor copies the built program folder into a
 * temporary one and routes file dialogs and message boxes to the test. Start builds the state and
 * the windows on that copy with a fixed desktop, cursor and area. Stop and the destructor take
 * them down again. The file helpers resolve names against the copy.
 */
#include "glancer/tests/fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "client/ui/messages.h"

namespace fs = std::filesystem;

TGlancerRun::TGlancerRun() {
  // Set before anything creates the named events, so they land in this run's own folder.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  const fs::path bin(LEXARO_BIN_DIR);
  for (const auto& e : fs::directory_iterator(bin)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.ends_with(".ini")) continue;  // the build folder's own settings
    // Files above 64 << 20 bytes, that is 64 MiB, are not copied.
    if (e.file_size() > (64 << 20)) continue;
    fs::copy_file(e.path(), fs::path(program.path().toStdString()) / name);
  }
  dialogsScope = std::make_unique<TFileDialogsScope>(&FileDialogs);
  // The destructor clears this after Stop, so no box reaches a destroyed fixture.
  TMessages::setCurrent(&boxes);
}

TGlancerRun::~TGlancerRun() {
  Stop();
  TMessages::setCurrent(nullptr);
}

void TGlancerRun::TBoxes::error(QWidget*, const QString& caption, const QString& text) {
  run.Messages << caption + "|" + text;
}

void TGlancerRun::TBoxes::information(QWidget*, const QString& caption, const QString& text) {
  run.Messages << caption + "|" + text;
}

int TGlancerRun::TBoxes::choose(QWidget*, const QString& caption, const QString& text,
                                const QStringList& buttons, int defaultButton) {
  run.Messages << caption + "|" + text;
  // With RemoveAnswer set, this is the index of the Remove button, or -1 when no such button is
  // offered.
  return run.RemoveAnswer ? int(buttons.indexOf("Remove")) : defaultButton;
}

std::string TGlancerRun::Dir() const { return program.path().toStdString() + "/"; }

void TGlancerRun::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string TGlancerRun::ReadFile(const std::string& name) const {
  // Absolute names pass unchanged, so the page paths in Browser->Visited can be read.
  std::ifstream in(name.starts_with('/') ? name : Path(name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void TGlancerRun::WriteDict(const std::string& file, const testdicts::Dict& dict) const {
  testdicts::write(Path(file), dict);
}

void TGlancerRun::WriteSet(const std::string& name,
                           const std::vector<std::pair<std::string, int>>& dicts) const {
  std::string s;
  for (const auto& [file, active] : dicts) {
    s += "[DICTIONARY]\r\nDictFile=" + file + "\r\nActive=" + std::to_string(active) + "\r\n\r\n";
  }
  WriteFile(name, s);
}

void TGlancerRun::WriteThreeDicts(int activeB, int activeC) {
  testdicts::Dict a = testdicts::simple("Alpha", {"word", "work"});
  // The second record makes word count four in all: two in Alpha and one each in Beta and Gamma.
  a.records.push_back({"word", "second word in Alpha"});
  WriteDict("a.idx", a);
  WriteDict("b.idx", testdicts::simple("Beta", {"wolf", "word"}));
  WriteDict("c.idx", testdicts::simple("Gamma", {"word", "dictionary"}));
  WriteSet("GlancerDicts.ini",
           {{Path("a.idx"), 1}, {Path("b.idx"), activeB}, {Path("c.idx"), activeC}});
}

void TGlancerRun::Start(bool useRealBrowser) {
  THintForm::TBrowserFactory factory;
  if (!useRealBrowser) {
    // Each browser the hint form builds is recorded in Browser. With the real browser the factory
    // stays empty and Browser stays null.
    factory = [this](QWidget* parent) { return Browser = new TRecordingBrowser(parent); };
  }
  glancer = std::make_unique<TGlancer>(program.path().toStdString());
  windows = std::make_unique<TGlancerWindows>(*glancer, factory);
  Hint = &windows->Hint;
  Dicts = &windows->Dicts;
  About = &windows->About;
  Options = &windows->Options;
  Hint->hookLibrary = "NoSuchHookLibrary.dll";
  Hint->setTempDir(temp.path());
  // The desktop is a fixed 1000 by 800 and the cursor sits at 500, 400. The area lambda reads Area
  // at each call, so tests set Area before Start.
  Hint->desktopSize = [] { return QSize(1000, 800); };
  Hint->availableArea = [this] { return Area; };
  Hint->cursorPos = [] { return QPoint(500, 400); };
  Hint->StartUp();
}

void TGlancerRun::Stop() {
  // A run that was never started, or was already stopped, does nothing here. The windows are
  // destroyed before the state they were made from.
  if (!Hint) return;
  Hint->ShutDown();
  windows.reset();
  glancer.reset();
  Hint = nullptr;
  Options = nullptr;
  About = nullptr;
  Dicts = nullptr;
  Browser = nullptr;
}

QStringList TGlancerRun::TempFilesLeft() const {
  return QDir(temp.path()).entryList(QDir::Files | QDir::Hidden);
}
