/*
 * Holds the default notice and the user seam that works without a window. HeadlessUi records each
 * box, then takes queued replies from the front, so a test must queue them in the order the
 * program asks.
 */
#include "dunmere_rt/common/UiPort.h"

#include "dunmere_rt/settings/Notices.h"
#include "platform/runtime/ComponentError.h"

namespace dunmere_rt {

void UiPort::ShowNotice(const std::string& message, const std::string&, const std::string& kind,
                        const std::string& valueName) {
  // A silenced notice never reaches MsgBox, so HeadlessUi neither records it nor uses up an
  // answer.
  if (!notices::IsMessageEnabled(valueName)) return;
  MsgBox(message, kind == "INFO" ? mb::kInformation : mb::kExclamation);
}

MsgResult HeadlessUi::MsgBox(const std::string& text, int style, const std::string& title) {
  shown.push_back({text, style, title});
  if (!answers.empty()) {
    MsgResult r = answers.front();
    answers.erase(answers.begin());
    return r;
  }
  return DefaultAnswer(style);
}

std::string HeadlessUi::OpenFileDialog(const std::string&, const std::string&) {
  if (chosenFiles.empty()) platform::Raise(32755, "CommonDialog", "Cancel was selected.");
  std::string f = chosenFiles.front();
  chosenFiles.erase(chosenFiles.begin());
  return f;
}

void HeadlessUi::SetStatusPanel(int panel, const std::string& text) {
  // The number itself is the index, so panel 6 grows the initial six entries to seven; negative
  // numbers are ignored.
  if (panel >= 0 && std::size_t(panel) >= panels.size()) panels.resize(std::size_t(panel) + 1);
  if (panel >= 0) panels[std::size_t(panel)] = text;
}

}  // namespace dunmere_rt
