// TAboutForm: the About box both programs share. It shows the product's name and
// version over a gradient, a caption the caller chooses, the maker's line and a contact
// address; "Info" writes the installation report (client/sysinfo.h) and opens it, "OK"
// or a click on the box closes it.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TWader;

// The maker's line and the contact address (set at configure time).
QString aboutMakerLine();
QString aboutMailAddress();

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  // Puts caption into the box and shows it, not modal, centred on the screen.
  void ShowWithCaption(const QString& caption);

  // Writes info.txt into the temporary directory and opens it; the path. A name there
  // that is a symbolic link, not a regular file or another user's file is refused:
  // nothing written or opened, the user told (through warn), and an empty answer.
  QString showInfo();
  // Opens a new message to the contact address, subject "Dictionary".
  void mailToAuthor();

  // How the box opens files and addresses (QDesktopServices::openUrl unless replaced).
  std::function<void(const QUrl&)> openUrl;
  // How the box tells the user that info.txt was refused (a warning box unless set).
  std::function<void(const QString&)> warn;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void arrangeControls();

  QFrame* BackPanel;
  TWader* BackWader;
  QLabel* MossfoxLabel;
  QLabel* DictionarySystemLabel;
  QLabel* VersionLabel;
  QLabel* LogoLabel;
  QLabel* LogoImage;
  QLabel* MakerLabel;
  QLabel* MailLabel;
  QPushButton* InfoButton;
  QPushButton* OkButton;
};
