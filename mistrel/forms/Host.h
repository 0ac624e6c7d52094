#pragma once
// What Mistrel's windows take from the control host (the numbered message
// box with bold focused buttons, the bold caption of a focused button,
// twips, the rule that no exception leaves a slot), and the one thing the
// host program gives them: its open-file dialog, installed by SetHost.
#include <string>

#include "platform/controlhost/FormKit.h"
#include "platform/controlhost/UserControl.h"

namespace Mistrel::forms {

using controlhost::BoldWhileFocused;
using controlhost::Guarded;
using controlhost::Lines;
using controlhost::Q;
using controlhost::S;

struct Host {
  // The chosen path; raises when cancelled.
  std::string (*openFileDialog)(QWidget* parent, const std::string& title, const std::string& filter) = nullptr;
};
void SetHost(const Host& host);

// Buttons and icon numbered as the system numbers them (0 OK, 4 Yes/No, 16
// stop, 32 question, 48 warning); the answer 1 OK, 2 Cancel, 6 Yes, 7 No.
inline int MessageBox(QWidget* parent, const std::string& text, int style, const std::string& title = {}) {
  return int(controlhost::ShowMessageBox(parent, text, style, title));
}
// Raises 32755 when cancelled, or when the host installed no dialog.
std::string OpenFileDialog(QWidget* parent, const std::string& title, const std::string& filter);
inline int Twips(int twips, const QWidget* w) { return controlhost::TwipsToPixelsY(twips, w); }

// A body whose failures are passed over (the viewer's toolbar).
template <class F>
void Quietly(F&& body) {
  try {
    body();
  } catch (...) {
    // a toolbar command has no caller to hand a failure to
  }
}

}  // namespace Mistrel::forms
