/*
 * Constructs the windows and connects their signals. Hint is declared first, and so built first,
 * which lets Options take Hint's localizer in the initialiser list. Each requested dialog runs
 * modally through exec, and About is shown with the caption "Glancer".
 */
#include "glancer/windows.h"

TGlancerWindows::TGlancerWindows(TGlancer& glancer, THintForm::TBrowserFactory browser)
    : Hint(glancer, std::move(browser)), Dicts(glancer), Options(glancer, Hint.Localizer()) {
  QObject::connect(&Hint, &THintForm::dictionariesRequested, &Dicts, [this] { Dicts.exec(); });
  QObject::connect(&Hint, &THintForm::optionsRequested, &Options, [this] { Options.exec(); });
  QObject::connect(&Hint, &THintForm::aboutRequested, &About,
                   [this] { About.ShowWithCaption("Glancer"); });
  QObject::connect(&Hint, &THintForm::dictionariesLoaded, &Dicts, &TDictForm::Redraw);
  QObject::connect(&Dicts, &TDictForm::dictionariesChanged, &Hint, &THintForm::RefreshLookUp);
  QObject::connect(&Options, &TOptionsForm::settingsAccepted, &Hint, &THintForm::AcceptSettings);
}
