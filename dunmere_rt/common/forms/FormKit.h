#pragma once
// What every window of the program shares: text and colour conversions
// between the program's own values and Qt's, the bold caption a command
// button shows while it has the keyboard focus, and the program's message
// box with its numbered styles (the last two are the control host's).
#include <QColor>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "dunmere_rt/common/UiPort.h"
#include "platform/controlhost/FormKit.h"

class QAbstractButton;
class QWidget;

namespace dunmere_rt::forms {

using controlhost::Q;
using controlhost::S;
// The program keeps colours as 0x00BBGGRR.
inline QColor ToQColor(std::uint32_t rgb) { return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)); }
using controlhost::Lines;
using controlhost::BoldWhileFocused;
using controlhost::BoldButtonsWhileFocused;
using controlhost::KeepNormalWeight;

// The control host's message box; an empty title shows the program's title
// "DunmereRT".
inline MsgResult ShowMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title = {}) {
  return controlhost::ShowMessageBox(parent, text, style, title.empty() ? std::string("DunmereRT") : title);
}

// "Data Files (*.mdb) |*.mdb|" (description and pattern pairs split by '|')
// as a Qt file-dialog filter; each pattern also matches its lower-case form.
QString FileDialogFilter(std::string_view filter);
// The program's open or save dialog (the same on every desktop, and one the
// tests can answer): the chosen path, or raises 32755 when cancelled. A save
// never asks about replacing a file: that question is the caller's.
std::string RunFileDialog(QWidget* parent, const std::string& title, const std::string& filter, bool save);

// Runs a Qt slot body: an exception never leaves it (it is shown instead).
template <class F>
void Guarded(QWidget* parent, F&& body);
void ShowUnexpected(QWidget* parent, const std::exception& e);

template <class F>
void Guarded(QWidget* parent, F&& body) {
  controlhost::Guarded(parent, std::forward<F>(body), &ShowUnexpected);
}

}  // namespace dunmere_rt::forms
