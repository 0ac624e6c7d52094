/*
 * Keeps one icon in the notification area and passes picks from its menu and double clicks on it
 * to handlers that the owner assigns. The constructor builds the menu once as a child of the main
 * window; PutUp makes a new icon around that menu and TakeDown drops the icon, so the pair can be
 * repeated as the option is switched.
 */
#include "dunmere_rt/main_window/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "dunmere_rt/common/forms/FormKit.h"

namespace dunmere_rt {

namespace {
const QString kTip = QStringLiteral("Dunmere Real Time by Kelvaro");
}

std::optional<bool> TrayIcon::availableOverride;

bool TrayIcon::Available() {
  if (availableOverride) return *availableOverride;
  return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::TrayIcon(QWidget* mainWindow) : QObject(mainWindow), window_(mainWindow) {
  menu_ = new QMenu(QStringLiteral("TaskBar"), mainWindow);
  // The lambda keeps the address of the handler member, not its value, since the owner assigns
  // onAbout and the others after this constructor has run. An unset handler is skipped at the
  // pick.
  auto add = [this](const QString& text, const char* name, std::function<void()>* handler) {
    QAction* a = menu_->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, handler] {
      forms::Guarded(window_, [&] {
        if (*handler) (*handler)();
      });
    });
  };
  add(QStringLiteral("About"), "trayAbout", &onAbout);
  add(QStringLiteral("Help"), "trayHelp", &onHelp);
  menu_->addSeparator()->setObjectName(QStringLiteral("sep1"));
  add(QStringLiteral("Configure Dunmere RT"), "traySettings", &onSettings);
  menu_->addSeparator();
  add(QStringLiteral("Exit"), "trayExit", &onExit);
}

TrayIcon::~TrayIcon() { TakeDown(); }

void TrayIcon::PutUp() {
  if (shown_ || !Available()) return;
  shown_ = true;
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;  // only the tests' override
  icon_ = new QSystemTrayIcon(window_ ? window_->windowIcon() : QIcon(), this);
  icon_->setToolTip(kTip);
  icon_->setContextMenu(menu_);
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick)
      forms::Guarded(window_, [&] {
        if (onShowWindow) onShowWindow();
      });
  });
  icon_->show();
}

void TrayIcon::TakeDown() {
  if (icon_) {
    icon_->hide();
    // Deletion waits for the event loop, because Exit in the icon's own menu can lead here.
    icon_->deleteLater();
    icon_ = nullptr;
  }
  shown_ = false;
}

void TrayIcon::SetTrayTip(bool refreshing) {
  const QString tip = refreshing ? kTip + QStringLiteral("\nRefreshing database...") : kTip;
  tipText_ = tip;
  if (icon_) icon_->setToolTip(tip);
}

QString TrayIcon::Tip() const { return tipText_; }

}  // namespace dunmere_rt
