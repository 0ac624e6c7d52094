#include "dunmere_rt/main_window/QtUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "dunmere_rt/common/forms/FormKit.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

#if __has_include("dunmere_rt/operations/forms/frmstatus.h")
#include "dunmere_rt/operations/forms/frmstatus.h"
#define DUNMERE_HAS_STATUS 1
#endif
#if __has_include("dunmere_rt/operations/forms/frmmessage.h")
#include "dunmere_rt/operations/forms/frmmessage.h"
#define DUNMERE_HAS_ALERT 1
#endif
#if __has_include("dunmere_rt/settings/forms/frmInfo.h")
#include "dunmere_rt/settings/forms/frmInfo.h"
#define DUNMERE_HAS_INFO 1
#endif
#if __has_include("dunmere_rt/settings/forms/frmInternet.h")
#include "dunmere_rt/settings/forms/frmInternet.h"
#define DUNMERE_HAS_INTERNET 1
#endif

namespace dunmere_rt {

using forms::Q;
using forms::S;

namespace {
[[noreturn]] void Cancelled() { platform::Raise(32755, "CommonDialog", "Cancel was selected."); }

std::string RunFileDialog(QWidget* parent, const std::string& title, const std::string& filter, bool save) {
  QFileDialog dialog(parent, Q(title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The question about replacing a file is the program's own.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilter(QtUi::QtFilter(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) Cancelled();
  return S(dialog.selectedFiles().front());
}
}  // namespace

QtUi::QtUi(frmMain* window) : window_(window) {}

QString QtUi::QtFilter(const std::string& filter) {
  // "Description|pattern|Description|pattern": pairs, blanks and stray
  // brackets of the stored texts trimmed.
  auto parts = platform::Split(filter, "|");
  QStringList out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string pattern(platform::Trim(parts[i + 1]));
    if (pattern.empty() || pattern == ")") continue;
    std::string label(platform::Trim(parts[i]));
    auto open = label.find('(');
    if (open != std::string::npos) label = std::string(platform::Trim(label.substr(0, open)));
    out << Q(label + " (" + pattern + ")");
  }
  if (out.isEmpty()) out << QStringLiteral("All files (*)");
  return out.join(QStringLiteral(";;"));
}

MsgResult QtUi::MsgBox(const std::string& text, int style, const std::string& title) {
  return forms::ShowMessageBox(window_, text, style, title);
}

std::string QtUi::OpenFileDialog(const std::string& title, const std::string& filter) {
  return RunFileDialog(window_, title, filter, false);
}

std::string QtUi::SaveFileDialog(const std::string& title, const std::string& filter) {
  return RunFileDialog(window_, title, filter, true);
}

void QtUi::SetStatusPanel(int panel, const std::string& text) {
  if (window_) window_->SetStatusPanel(panel, text);
}

void QtUi::ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                      const std::string& valueName) {
#ifdef DUNMERE_HAS_INFO
  frmInfo::ShowMessage(window_, window_ ? &window_->Settings() : nullptr, message, heading, kind, valueName);
#else
  OperationsUi::ShowNotice(message, heading, kind, valueName);
#endif
}

bool QtUi::ConfirmWebBrowser() {
#ifdef DUNMERE_HAS_INTERNET
  return frmInternet::Ask(window_);
#else
  return MsgBox("To view the selected link, Dunmere RT must launch a Web Browser and connect to the Internet.",
                mb::kOkCancel) == MsgResult::Ok;
#endif
}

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

void QtUi::ReportRecords(Panel p, const std::string&, std::int64_t done, std::int64_t total) {
  if (window_ && total > 0) window_->SetProgressFraction(p, double(done) / double(total));
}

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

void QtUi::ShowRetryWindow(int attempt) {
#ifdef DUNMERE_HAS_STATUS
  if (window_)
    if (auto* w = window_->RetryWindow()) w->ShowAct(attempt);
#else
  (void)attempt;
#endif
}

void QtUi::SetRetryCountdown(const std::string& text) {
#ifdef DUNMERE_HAS_STATUS
  if (window_)
    if (auto* w = window_->RetryWindow()) w->SetCountdown(text);
#else
  (void)text;
#endif
}

void QtUi::HideRetryWindow() {
#ifdef DUNMERE_HAS_STATUS
  if (window_)
    if (auto* w = window_->RetryWindow()) w->hide();
#endif
}

AlertResult QtUi::ShowFileSizeAlert(const std::string& text) {
#ifdef DUNMERE_HAS_ALERT
  frmmessage alert(window_);
  alert.onSetFilter = [this] {
    if (window_) window_->ConfigureProgram(1);
  };
  return alert.ShowAlert(text);
#else
  return OperationsUi::ShowFileSizeAlert(text);
#endif
}

}  // namespace dunmere_rt
