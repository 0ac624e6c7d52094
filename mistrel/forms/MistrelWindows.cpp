/*
 * Connects the error-report object to its Qt windows. RegisterClasses installs a QtWindows, which
 * passes each request to a report dialog or the log viewer and keeps the dialogs in per-thread
 * storage.
 */
#include "mistrel/forms/MistrelWindows.h"

#include <QApplication>
#include <QPointer>

#include "mistrel/Mistrel.h"
#include "mistrel/forms/frmReport.h"
#include "mistrel/forms/frmViewer.h"
#include "platform/runtime/ThreadContext.h"

namespace Mistrel::forms {

namespace {
// Each dialog is made on first use and reused, once per thread.
struct Dialogs {
  // A QPointer turns null when Qt deletes the dialog along with its parent window. LoadBox then
  // makes a new one, and the destructor's delete does nothing.
  QPointer<frmReport> standard;
  QPointer<frmReport> graphic;
  ~Dialogs() {
    delete standard.data();
    delete graphic.data();
  }
};

class QtWindows : public Windows {
 public:
  std::int32_t LoadBox(bool standardTemplate, const std::string& app, const std::string& message,
                       std::int32_t number, const std::string& appVersion) override {
    auto& d = platform::ThreadContext::Current().Get<Dialogs>();
    QPointer<frmReport>& dialog = standardTemplate ? d.standard : d.graphic;
    if (!dialog) dialog = new frmReport(standardTemplate, QApplication::activeWindow());
    return dialog->loadBox(app, message, number, appVersion);
  }
  void ShowErrViewer(const std::string& path, std::int32_t delimeter) override {
    frmViewer::ShowErrViewer(path, delimeter);
  }
};
}  // namespace

void RegisterClasses(platform::ClassFactory& factory) {
  ::Mistrel::RegisterClasses(factory);
  InstallWindows(std::make_shared<QtWindows>());
}

}  // namespace Mistrel::forms
