// A Qt application with one line edit, as the source window of the key chord tests:
// it copies on Ctrl+C as every Qt program does. The window title is the argument.
#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLineEdit edit;
  edit.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("qt-source"));
  edit.resize(300, 40);
  edit.show();
  return app.exec();
}
