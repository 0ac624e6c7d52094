#pragma once
// The program's icon in the desktop's notification area, its tip and its
// menu. While it is up, closing the main window only hides it; a double
// click on the icon shows it again. A desktop without a notification area
// gets no icon, and the window then closes as if the option were off.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace dunmere_rt {

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit TrayIcon(QWidget* mainWindow);
  ~TrayIcon() override;

  // Puts the icon up (once; a second call adds no second icon).
  void PutUp();
  void TakeDown();
  // gTrayIconShown: the icon is up.
  bool Shown() const { return shown_; }
  void SetTrayTip(bool refreshing);
  QString Tip() const;
  // The icon's menu: About, Help, Configure Dunmere RT and Exit.
  QMenu* Menu() const { return menu_; }

  std::function<void()> onAbout, onHelp, onSettings, onExit, onShowWindow;

  // Whether the desktop has a notification area. Tests of the tray path set
  // `availableOverride`, since a machine without a desktop has none.
  static bool Available();
  static std::optional<bool> availableOverride;

 private:
  QPointer<QWidget> window_;
  QMenu* menu_ = nullptr;
  QSystemTrayIcon* icon_ = nullptr;
  bool shown_ = false;
  QString tipText_ = QStringLiteral("Dunmere Real Time by Kelvaro");
};

}  // namespace dunmere_rt
