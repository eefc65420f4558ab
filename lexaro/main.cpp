#include <QMessageBox>

#include "client/ui/aboutform.h"
#include "client/ui/application.h"
#include "client/ui/localizer.h"
#include "lexaro/infoform.h"
#include "lexaro/optionsform.h"
#include "lexaro/queryform.h"
#include "platform/dynlib.h"

int main(int argc, char** argv) {
  TApplication app(argc, argv);
  app.setApplicationName("Mossfox Shell");
  app.setDesktopFileName("lexaro");
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(QIcon(":/lexaro/lexaro.png"));
  // A signal ends the program as the close box does; one during the start-up (while
  // one of its boxes is open) once the main window exists.
  TQueryForm* running = nullptr;
  app.quitOnSignals([&running] {
    if (running) running->EndBySignal();
  });
  app.saveOnSessionEnd([&running] {
    if (running) running->SaveSession();
  });
  try {
    TQueryForm form(QString::fromStdString(platform::programDir().string()));
    if (form.Failed()) return 1;
    if (app.ending()) {
      form.EndBySignal();
      return 0;
    }
    running = &form;
    TOptionsForm options(form.Shell(), &form);
    TAboutForm about(&form);
    TInfoForm info(&form);
    form.setDialogs(&info, &options, &about);
    // The dialogs exist now: every window in the chosen language.
    if (TLocalizer* localizer = TLocalizer::instance()) localizer->translateAll();
    QObject::connect(&form, &TQueryForm::quitRequested, &app, &QApplication::quit);
    app.setExceptionHandler([&form](const QString& message) { form.HandleException(message); });
    form.show();
    int rc = app.exec();
    app.setExceptionHandler(nullptr);
    running = nullptr;
    return rc;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, app.applicationName(), QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
