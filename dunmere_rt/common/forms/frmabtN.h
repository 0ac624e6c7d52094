#pragma once
// The About box: the program's title and version, the versions of the three
// libraries that do its work, and the maker's web site, forum and support
// mail. One instance at a time, not modal; a click on the window, its banner
// or its legal notice closes it.
#include <QDialog>
#include <string>

class QLabel;

namespace dunmere_rt {

namespace forms {
class ClickableLabel;
}

class frmabtN : public QDialog {
  Q_OBJECT
 public:
  // Shows the open box again, or loads a new one.
  static void ShowAbout(QWidget* parent);
  // The box while it is open; null once closed.
  static frmabtN* Instance();

  // The maker's addresses and notice: settings values under the settings key
  // (MakerWebSite, MakerForum, MakerSupportEmail, MakerNotice), else these.
  static std::string WebSite();
  static std::string Forum();
  static std::string SupportEmail();
  static std::string MakerNotice();

  // Fills the three library version labels.
  void PAVIMOVERSION();

  forms::ClickableLabel* Picture1;
  QLabel* Picture2;
  QLabel* lblVersion;
  QLabel* lblPavimoVer;
  QLabel* lblPavimoDBVer;
  QLabel* lblquorlen;
  forms::ClickableLabel* Label3_0;  // the legal notice
  forms::ClickableLabel* Label3_1;  // "Email:"
  QLabel* Label7;                   // "Web:"
  QLabel* Label5;                   // "Forum:"
  forms::ClickableLabel* Label8;    // the web site
  forms::ClickableLabel* Label1;    // the forum
  forms::ClickableLabel* lblemail;  // the support mail
  QLabel* Label2;                   // the maker's notice

 public slots:
  void Label8_Click();
  void Label1_Click();
  void lblemail_Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  explicit frmabtN(QWidget* parent);
};

}  // namespace dunmere_rt
