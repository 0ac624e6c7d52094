/*
 * Passes the operations' requests to the main window, its panels and its dialogs. The window is
 * held through a QPointer, which turns null when the window is destroyed, so a late status or
 * progress call from a running operation does nothing. Dialogs use the same pointer as their
 * parent and simply have none once it is gone.
 */
#include "dunmere_rt/main_window/QtUi.h"

#include <QApplication>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

#include "dunmere_rt/operations/forms/frmstatus.h"
#include "dunmere_rt/operations/forms/frmmessage.h"
#include "dunmere_rt/settings/forms/frmInfo.h"
#include "dunmere_rt/settings/forms/frmInternet.h"

namespace dunmere_rt {

using forms::Q;
using forms::S;

QtUi::QtUi(frmMain* window) : window_(window) {}

MsgResult QtUi::MsgBox(const std::string& text, int style, const std::string& title) {
  return forms::ShowMessageBox(window_, text, style, title);
}

std::string QtUi::OpenFileDialog(const std::string& title, const std::string& filter) {
  return forms::RunFileDialog(window_, title, filter, false);
}

std::string QtUi::SaveFileDialog(const std::string& title, const std::string& filter) {
  return forms::RunFileDialog(window_, title, filter, true);
}

void QtUi::SetStatusPanel(int panel, const std::string& text) {
  if (window_) window_->SetStatusPanel(panel, text);
}

// The settings belong to the window, so a null pointer goes along when the window no longer
// exists.
void QtUi::ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                      const std::string& valueName) {
  frmInfo::ShowMessage(window_, window_ ? &window_->Settings() : nullptr, message, heading, kind, valueName);
}

bool QtUi::ConfirmWebBrowser() {
  return frmInternet::Ask(window_);
}

// Yield runs whether or not there is still a window, so a caller gets the same pause either way.
void QtUi::ShowPanel(Panel p, bool shown) {
  if (window_) window_->ShowProgressPanel(p, shown);
  Yield();
}

void QtUi::SetPanelText(Panel p, const std::string& tableLine, const std::string& processLine) {
  if (window_) window_->SetProgressText(p, tableLine, processLine);
}

void QtUi::SetProgress(Panel p, double fraction) {
  if (window_) window_->SetProgressFraction(p, fraction);
}

// Qt keeps override cursors on a stack, so each push needs exactly one pop. busyDepth_ counts the
// pushes made here: two calls with true need two with false, and a further false is ignored
// instead of removing a cursor that other code set.
void QtUi::SetBusyPointer(bool busy) {
  if (busy) {
    ++busyDepth_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (busyDepth_ > 0) {
    --busyDepth_;
    QApplication::restoreOverrideCursor();
  }
}

void QtUi::SetLocked(bool locked) {
  if (window_) window_->LockForOperation(locked);
}

// The retry window is asked for anew on each call and may be null even while the main window
// exists, hence the second check.
void QtUi::ShowRetryWindow(int attempt) {
  if (window_)
    if (auto* w = window_->RetryWindow()) w->ShowAct(attempt);
}

void QtUi::SetRetryCountdown(const std::string& text) {
  if (window_)
    if (auto* w = window_->RetryWindow()) w->SetCountdown(text);
}

void QtUi::HideRetryWindow() {
  if (window_)
    if (auto* w = window_->RetryWindow()) w->hide();
}

AlertResult QtUi::ShowFileSizeAlert(const std::string& text) {
  frmmessage alert(window_);
  // The filter callback may run while the alert is open, so it looks at window_ at that moment
  // rather than relying on an earlier check.
  alert.onSetFilter = [this] {
    if (window_) window_->ConfigureProgram(1);
  };
  return alert.ShowAlert(text);
}

}  // namespace dunmere_rt
