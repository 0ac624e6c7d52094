#pragma once
// What Mistrel's windows take from their host: the numbered message box with
// bold focused buttons, the bold caption of a focused button, the open-file
// dialog, sizes in twips and the rule that no exception leaves a slot. Each
// is one small function, so the windows never depend on who provides it.
// The host program installs its routines (SetHost) before the first window.
#include <QString>
#include <string>
#include <string_view>

class QAbstractButton;
class QWidget;

namespace Mistrel::forms {

struct Host {
  // Buttons and icon numbered as the system numbers them (0 OK, 4 Yes/No, 16
  // stop, 32 question, 48 warning); the answer 1 OK, 2 Cancel, 6 Yes, 7 No.
  int (*messageBox)(QWidget* parent, const std::string& text, int style, const std::string& title) = nullptr;
  void (*boldWhileFocused)(QAbstractButton* button) = nullptr;
  // The chosen path; raises when cancelled.
  std::string (*openFileDialog)(QWidget* parent, const std::string& title, const std::string& filter) = nullptr;
};
void SetHost(const Host& host);

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string S(const QString& s) { return s.toStdString(); }
// CR LF line breaks as Qt shows them.
QString Lines(std::string_view text);

// The answer nobody gave when the host installed no message box: OK, or No.
int MessageBox(QWidget* parent, const std::string& text, int style, const std::string& title = {});
void BoldWhileFocused(QAbstractButton* button);
std::string OpenFileDialog(QWidget* parent, const std::string& title, const std::string& filter);
// 1440 twips to the inch, at the widget's logical resolution.
int Twips(int twips, const QWidget* w);

// A slot's body: an exception is shown in a stop box, never passed to Qt.
template <class F>
void Guarded(QWidget* parent, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    try {
      MessageBox(parent, e.what(), 16);
    } catch (...) {
    }
  } catch (...) {
  }
}
// A body whose failures are passed over (the viewer's toolbar).
template <class F>
void Quietly(F&& body) {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace Mistrel::forms
