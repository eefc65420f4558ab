// Glancer's four windows over its state, made in the program's order (the hint
// window, the dictionaries dialog, the About box, the options dialog) and wired: the
// hint window asks for the dialogs; the dialogs change the state and say so, upon
// which the hint window looks its word up again, or saves and applies the settings;
// a set loaded by the hint window redraws the dictionaries dialog. The program (or a
// test) owns the state, makes this, and then runs the start-up.
#pragma once

#include "client/ui/aboutform.h"
#include "glancer/dictform.h"
#include "glancer/hintform.h"
#include "glancer/optionsform.h"

class TGlancerWindows {
 public:
  explicit TGlancerWindows(TGlancer& glancer, THintForm::TBrowserFactory browser = {});

  THintForm Hint;
  TDictForm Dicts;
  TAboutForm About;
  TOptionsForm Options;
};
