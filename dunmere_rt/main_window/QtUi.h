#pragma once
// The operations' seam to the user when the program has its windows: message
// boxes and file dialogs over the main window, the progress panels, the
// status bar, the retry window, the data-file size alert and the notices.
#include <QPointer>

#include "dunmere_rt/operations/OperationsUi.h"

namespace dunmere_rt {

class frmMain;

class QtUi : public OperationsUi {
 public:
  explicit QtUi(frmMain* window);

  MsgResult MsgBox(const std::string& text, int style, const std::string& title = {}) override;
  std::string OpenFileDialog(const std::string& title, const std::string& filter) override;
  std::string SaveFileDialog(const std::string& title, const std::string& filter) override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                  const std::string& valueName) override;
  bool ConfirmWebBrowser() override;

  void ShowPanel(Panel, bool shown) override;
  void SetPanelText(Panel, const std::string& tableLine, const std::string& processLine) override;
  void SetProgress(Panel, double fraction) override;
  void SetBusyPointer(bool busy) override;
  void SetLocked(bool locked) override;
  void ShowRetryWindow(int attempt) override;
  void SetRetryCountdown(const std::string& text) override;
  void HideRetryWindow() override;
  AlertResult ShowFileSizeAlert(const std::string& text) override;

 private:
  QPointer<frmMain> window_;
  int busyDepth_ = 0;
};

}  // namespace dunmere_rt
