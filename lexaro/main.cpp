#include <QMessageBox>

#include "lexaro/application.h"
#include "lexaro/infoform.h"
#include "lexaro/optionsform.h"
#include "lexaro/queryform.h"
#include "platform/dynlib.h"

int main(int argc, char** argv) {
  TLexaroApplication app(argc, argv);
  app.setApplicationName("Mossfox Shell");
  app.setQuitOnLastWindowClosed(false);
  app.setWindowIcon(QIcon(":/lexaro/lexaro.png"));
  try {
    TQueryForm form(QString::fromStdString(platform::programDir().string()));
    if (form.Failed()) return 1;
    TOptionsForm options(form.Shell(), &form);
    TInfoForm info(&form);
    form.setDialogs(&info, &options);
    QObject::connect(&form, &TQueryForm::quitRequested, &app, &QApplication::quit);
    app.setExceptionHandler([&form](const QString& message) { form.HandleException(message); });
    form.show();
    int rc = app.exec();
    app.setExceptionHandler(nullptr);
    return rc;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, app.applicationName(), QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
