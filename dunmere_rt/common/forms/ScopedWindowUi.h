#pragma once
// While a dialog runs a step of the headless models (a settings check, the
// list of recent databases, a connection test), the message boxes and file
// dialogs those models ask for belong to that dialog: they stand over it and
// are modal to it. ScopedWindowUi installs such a user seam for its lifetime
// and puts the previous one back afterwards; status panels, notices and the
// browser question still go to the previous one.
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "dunmere_rt/common/UiPort.h"

class QWidget;

namespace dunmere_rt::forms {

class WindowUi : public UiPort {
 public:
  WindowUi(QWidget* window, std::shared_ptr<UiPort> outer);
  // Every text is shown with its passwords masked, whoever built it.
  MsgResult MsgBox(const std::string& text, int style, const std::string& title = {}) override;
  // Raises 32755 when the user cancels.
  std::string OpenFileDialog(const std::string& title, const std::string& filter) override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                  const std::string& valueName) override;
  bool ConfirmWebBrowser() override;

 private:
  QPointer<QWidget> window_;
  std::shared_ptr<UiPort> outer_;
};

class ScopedWindowUi {
 public:
  explicit ScopedWindowUi(QWidget* window);
  ~ScopedWindowUi();
  ScopedWindowUi(const ScopedWindowUi&) = delete;
  ScopedWindowUi& operator=(const ScopedWindowUi&) = delete;

 private:
  std::shared_ptr<UiPort> previous_;
};


}  // namespace dunmere_rt::forms
