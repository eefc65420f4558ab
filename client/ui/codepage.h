// Text and bytes: below the windows everything is bytes in the installation's code page.
//
// One code page serves the whole installation: UTF-8 unless setInstallationCodePage
// names another (an iconv name such as "windows-1251" or "CP1251"). Characters the code
// page lacks become '?' on the way to bytes; bytes that are not valid text in it become
// U+FFFD on the way back. Main thread only (the converters are cached).
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// false, and nothing changed, when iconv knows no such code page. An empty name means UTF-8.
bool setInstallationCodePage(const QByteArray& name);
QByteArray installationCodePage();

QByteArray toCodePage(const QString& text);
inline std::string toCodePageString(const QString& text) { return toCodePage(text).toStdString(); }
QString fromCodePage(std::string_view bytes);
inline QString fromCodePage(const char* bytes) {
  return bytes ? fromCodePage(std::string_view(bytes)) : QString();
}
inline QString fromCodePage(const QByteArray& bytes) {
  return fromCodePage(std::string_view(bytes.constData(), size_t(bytes.size())));
}
