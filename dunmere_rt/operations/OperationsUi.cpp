/*
 * Carries the operations' messages, questions and progress to whichever user interface is
 * installed. OpsUi is the way in: it hands back the installed port itself when that already offers
 * the extras, and otherwise a per-thread adapter that forwards the basic calls and leaves the
 * extras at their defaults. ScriptedUi answers from queues and records what it is shown, while
 * CommandLineUi writes single lines to standard error and answers without asking. Where no file
 * can be chosen, a dialog raises the cancel error instead of returning an empty path.
 */
#include "dunmere_rt/operations/OperationsUi.h"

#include <cstdio>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/modMistrel.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"

namespace dunmere_rt {

namespace {
// Marked noreturn so that functions with a result can end in this call without a return statement.
[[noreturn]] void Cancelled() { platform::Raise(32755, "CommonDialog", "Cancel was selected."); }

// A plain UiPort seen as an OperationsUi.
class PortAdapter : public OperationsUi {
 public:
  // The port is not owned and has to outlive its use here; a pointer, unlike a reference, lets
  // Rebind change it.
  explicit PortAdapter(UiPort& p) : port_(&p) {}
  MsgResult MsgBox(const std::string& text, int style, const std::string& title) override {
    return port_->MsgBox(text, style, title);
  }
  std::string OpenFileDialog(const std::string& title, const std::string& filter) override {
    return port_->OpenFileDialog(title, filter);
  }
  void SetStatusPanel(int panel, const std::string& text) override { port_->SetStatusPanel(panel, text); }
  void ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                  const std::string& valueName) override {
    port_->ShowNotice(message, heading, kind, valueName);
  }
  bool ConfirmWebBrowser() override { return port_->ConfirmWebBrowser(); }
  void Rebind(UiPort& p) { port_ = &p; }

 private:
  UiPort* port_;
};

// Starts out empty; OpsUi fills it on the first call that needs an adapter and reuses it from then
// on.
struct AdapterSlot {
  std::unique_ptr<PortAdapter> adapter;
};

void WriteErr(const std::string& text) {
  // The newline is joined on first so that text and line end go out in one write.
  std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

std::string OperationsUi::SaveFileDialog(const std::string&, const std::string&) { Cancelled(); }
AlertResult OperationsUi::ShowFileSizeAlert(const std::string&) { return {}; }
void OperationsUi::Yield() { platform::DoEvents(); }

OperationsUi& OpsUi() {
  UiPort& port = Ui();
  if (auto* ops = dynamic_cast<OperationsUi*>(&port)) return *ops;
  // The adapter is kept per thread and pointed at the current port on each call, so a reference
  // obtained earlier on this thread also follows a newly installed port.
  auto& slot = platform::ThreadContext::Current().Get<AdapterSlot>();
  if (!slot.adapter)
    slot.adapter = std::make_unique<PortAdapter>(port);
  else
    slot.adapter->Rebind(port);
  return *slot.adapter;
}

// ---------------------------------------------------------------- ScriptedUi

MsgResult ScriptedUi::MsgBox(const std::string& text, int style, const std::string& title) {
  return boxes.MsgBox(text, style, title);
}
std::string ScriptedUi::OpenFileDialog(const std::string& title, const std::string& filter) {
  return boxes.OpenFileDialog(title, filter);
}
std::string ScriptedUi::SaveFileDialog(const std::string&, const std::string&) {
  // An empty queue acts as a user pressing Cancel.
  if (savedFiles.empty()) Cancelled();
  std::string f = savedFiles.front();
  savedFiles.erase(savedFiles.begin());
  return f;
}
void ScriptedUi::SetStatusPanel(int panel, const std::string& text) { boxes.SetStatusPanel(panel, text); }
void ScriptedUi::SetPanelText(Panel, const std::string& tableLine, const std::string& processLine) {
  panelLines.push_back(tableLine + "|" + processLine);
  // A call that changes only the process line is recorded but doesn't reach the callback.
  if (onPanelText && !tableLine.empty()) onPanelText(tableLine);
}
void ScriptedUi::ReportRecords(Panel, const std::string&, std::int64_t done, std::int64_t total) {
  // The counts are stored before the callback, which can therefore read them.
  lastRecordsDone = done;
  lastRecordsTotal = total;
  if (onProgress) onProgress();
}
void ScriptedUi::ShowRetryWindow(int attempt) {
  retryShown = true;
  retryAttempt = attempt;
}
AlertResult ScriptedUi::ShowFileSizeAlert(const std::string& text) {
  alerts.push_back(text);
  // With no answer queued the default result stands: continue, and keep showing the alert.
  if (alertAnswers.empty()) return {};
  AlertResult r = alertAnswers.front();
  alertAnswers.erase(alertAnswers.begin());
  return r;
}

// ---------------------------------------------------------------- CommandLineUi

namespace {
std::string OneLine(const std::string& text) {
  // The pair is replaced before the lone newline, so "a\r\nb" becomes "a b" with no carriage
  // return left behind.
  return platform::ReplaceAll(platform::ReplaceAll(text, "\r\n", " "), "\n", " ");
}
}  // namespace

MsgResult CommandLineUi::MsgBox(const std::string& text, int style, const std::string& title) {
  // Questions are counted as well as errors, whatever the style. The terminal gets the one-line
  // form, the log the text with its line breaks.
  ++errorsShown;
  std::string oneLine = OneLine(text);
  lastFailure = oneLine;
  WriteErr((title.empty() ? G().gAppTitle : title) + ": " + oneLine);
  // Kept in the error log too: nobody may be watching the terminal of a scheduled command.
  modMistrel::WriteErrorLog(text, 0, title.empty() ? G().gAppTitle : title);
  return DefaultAnswer(style);
}

std::string CommandLineUi::OpenFileDialog(const std::string&, const std::string&) { Cancelled(); }

void CommandLineUi::ReportRecords(Panel, const std::string& table, std::int64_t done, std::int64_t total) {
  if (!progressLines) return;
  WriteErr(table + ": " + platform::IntToText(done) + " of " + platform::IntToText(total));
}

void CommandLineUi::TellLogged(const std::string& text, const std::string& title) {
  std::string oneLine = OneLine(text);
  // Only a titled text becomes the last failure; Notice passes an empty title and so leaves it
  // alone. Neither adds to errorsShown.
  if (!title.empty()) lastFailure = oneLine;
  WriteErr((title.empty() ? G().gAppTitle : title) + ": " + oneLine);
}

AlertResult CommandLineUi::ShowFileSizeAlert(const std::string&) { return {}; }

}  // namespace dunmere_rt
