#pragma once
// What the operations need of their user beyond the message boxes of UiPort:
// a save dialog, the progress panels, the busy pointer, the retry window and
// the data-file size alert, and a way to let the window system breathe.
// Every extra has a quiet default, so any UiPort can stand in; the windows
// override what they show.
//
// Two implementations live here: ScriptedUi (answers queued in advance, every
// message kept; for tests and for driving the operations from code) and
// CommandLineUi (messages to standard error and the error log, questions
// answered by the command's modifiers).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dunmere_rt/common/UiPort.h"

namespace dunmere_rt {

// The progress panels of the main window.
enum class Panel { Populate, Refresh, Create };

// The data-file size alert's buttons.
enum class AlertAnswer { Continue, Cancel };
struct AlertResult {
  AlertAnswer answer = AlertAnswer::Continue;
  bool dontShowAgain = false;
};

class OperationsUi : public UiPort {
 public:
  // A save dialog: the chosen path, or raises 32755 when cancelled.
  virtual std::string SaveFileDialog(const std::string& title, const std::string& filter);
  // A panel shown (or hidden) with its two lines; `fraction` 0..1 of the bar.
  virtual void ShowPanel(Panel, bool /*shown*/) {}
  virtual void SetPanelText(Panel, const std::string& /*tableLine*/, const std::string& /*processLine*/) {}
  virtual void SetProgress(Panel, double /*fraction*/) {}
  // Records done and total of the running table (the terminal's progress line).
  virtual void ReportRecords(Panel, const std::string& /*table*/, std::int64_t /*done*/, std::int64_t /*total*/) {}
  // The hourglass pointer.
  virtual void SetBusyPointer(bool) {}
  // The window's lock during an operation: grid, menus and check boxes.
  virtual void SetLocked(bool) {}
  // The connection retry window: shown with the attempt number, its countdown
  // text, hidden when the retry runs or is cancelled.
  virtual void ShowRetryWindow(int /*attempt*/) {}
  virtual void SetRetryCountdown(const std::string& /*text*/) {}
  virtual void HideRetryWindow() {}
  // The data-file size alert. The default continues without storing anything.
  virtual AlertResult ShowFileSizeAlert(const std::string& text);
  // Lets the window system process its messages.
  virtual void Yield();
  // A failure that went to the error log only (an unattended run shows no
  // box), told where someone may be watching: the terminal of a command.
  virtual void TellLogged(const std::string& /*text*/, const std::string& /*title*/) {}
  // What the program is waiting for while it waits (no failure, nothing
  // logged): the status bar's message panel, or the terminal of a command.
  virtual void Notice(const std::string& text) { SetStatusPanel(1, text); }
};

// The installed seam as an OperationsUi; a plain UiPort is wrapped so that
// its message boxes still show and the extras take their defaults.
OperationsUi& OpsUi();

// Answers queued in advance; everything shown is kept.
class ScriptedUi : public OperationsUi {
 public:
  MsgResult MsgBox(const std::string& text, int style, const std::string& title = {}) override;
  std::string OpenFileDialog(const std::string& title, const std::string& filter) override;
  std::string SaveFileDialog(const std::string& title, const std::string& filter) override;
  void SetStatusPanel(int panel, const std::string& text) override;
  void SetPanelText(Panel, const std::string& tableLine, const std::string& processLine) override;
  void ReportRecords(Panel, const std::string& table, std::int64_t done, std::int64_t total) override;
  void ShowRetryWindow(int attempt) override;
  void SetRetryCountdown(const std::string& text) override { retryText = text; }
  void HideRetryWindow() override { retryShown = false; }
  AlertResult ShowFileSizeAlert(const std::string& text) override;
  void Notice(const std::string& text) override {
    notices.push_back(text);
    OperationsUi::Notice(text);
    if (onNotice) onNotice(text);
  }

  HeadlessUi boxes;  // queued answers, chosen files and the messages shown
  std::vector<std::string> notices;
  std::vector<std::string> savedFiles;
  std::vector<std::string> panelLines;
  std::vector<std::string> alerts;
  std::vector<AlertResult> alertAnswers;
  bool retryShown = false;
  int retryAttempt = 0;
  std::string retryText;
  std::int64_t lastRecordsDone = 0, lastRecordsTotal = 0;
  // Called on every progress report (a test cancels from here, as the button would).
  std::function<void()> onProgress;
  // Called on every notice and on every change of a panel's table line.
  std::function<void(const std::string&)> onNotice, onPanelText;
};

// The command line: no one to click. Every message goes to standard error and
// the error log; a question gets its safe default (No, Cancel), since the
// command's modifiers (OVERWRITE) are handed to the operations themselves.
class CommandLineUi : public OperationsUi {
 public:
  MsgResult MsgBox(const std::string& text, int style, const std::string& title = {}) override;
  std::string OpenFileDialog(const std::string& title, const std::string& filter) override;
  void SetStatusPanel(int, const std::string&) override {}
  void ReportRecords(Panel, const std::string& table, std::int64_t done, std::int64_t total) override;
  void TellLogged(const std::string& text, const std::string& title) override;
  void Notice(const std::string& text) override { TellLogged(text, {}); }
  // Data-file size alert: the command goes on.
  AlertResult ShowFileSizeAlert(const std::string& text) override;

  // Progress lines on standard error (off for a script that wants silence).
  bool progressLines = true;
  // The number of messages shown (a command that showed an error fails).
  int errorsShown = 0;
  // The last failure told: a message, or a logged error named by its source
  // (a notice, which has none, is no failure). The run's last line repeats it.
  std::string lastFailure;
};

}  // namespace dunmere_rt
