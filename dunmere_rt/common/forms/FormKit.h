#pragma once
// What every window of the program shares: text and colour conversions
// between the program's own values and Qt's, the bold caption a command
// button shows while it has the keyboard focus, and the program's message
// box with its numbered styles.
#include <QColor>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "dunmere_rt/common/UiPort.h"

class QAbstractButton;
class QWidget;

namespace dunmere_rt::forms {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string S(const QString& s) { return s.toStdString(); }
// The program keeps colours as 0x00BBGGRR.
inline QColor ToQColor(std::uint32_t rgb) { return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)); }
// The program's texts break lines with CR LF; Qt's labels want LF.
QString Lines(std::string_view text);

// The button shows its caption in bold while it has the keyboard focus.
void BoldWhileFocused(QAbstractButton* button);
// Every push button of the window does.
void BoldButtonsWhileFocused(QWidget* window);

// A message box of the given style (buttons and icon as numbered in UiPort.h);
// an empty title shows the program's title "DunmereRT".
MsgResult ShowMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title = {});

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
  try {
    body();
  } catch (const std::exception& e) {
    ShowUnexpected(parent, e);
  } catch (...) {
    ShowUnexpected(parent, std::runtime_error("unknown error"));
  }
}

}  // namespace dunmere_rt::forms
