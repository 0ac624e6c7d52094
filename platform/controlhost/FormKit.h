#pragma once
// What every window and control of the system shares: text conversions
// between our UTF-8 and Qt, the bold caption a command button shows while it
// has the keyboard focus, the numbered message box, and the rule that no
// exception leaves a Qt slot.
#include <QPalette>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/controlhost/MessageStyles.h"

class QAbstractButton;
class QPushButton;
class QStyleOptionButton;
class QWidget;

namespace controlhost {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string S(const QString& s) { return s.toStdString(); }
// A colour as controls keep one: 0x00BBGGRR, or a system colour (the high
// bit set), which is the palette's colour of `systemRole`.
QColor ToQColor(std::uint32_t colour, QPalette::ColorRole systemRole);
// Our texts break lines with CR LF; Qt's labels want LF.
QString Lines(std::string_view text);

// The button shows its caption in bold while it has the keyboard focus, and
// is wide enough for it from the start. Its property "kelvaroBoldOnFocus"
// says it does; a button that has the property already is passed over.
void BoldWhileFocused(QAbstractButton* button);
// The button keeps its normal weight whatever has the focus: the rule above
// passes it over.
void KeepNormalWeight(QAbstractButton* button);
// The style option a push button paints and measures itself with: its
// features (flat, menu, default), caption and icon.
void InitButtonOption(const QPushButton* button, QStyleOptionButton* option);
// Every push button of the window does.
void BoldButtonsWhileFocused(QWidget* window);

// The picture the programs' About boxes show: a database drum, drawn at
// `pixels` square (the programs carry no image files).
QPixmap ProductPicture(int pixels);

// The screen's mouse pointer as a form sets it: the hourglass, or back to
// the default (however many hourglasses were asked for).
void ScreenHourglass(bool on);

// A modal message box of the given style (buttons and icon as numbered in
// MessageStyles.h), its buttons bold while focused. Closed without a button
// it answers DefaultAnswer(style). An empty title shows the application's
// name.
MsgResult ShowMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title = {});

// Runs a Qt slot body: an exception never leaves it. `report` is told of it;
// the default shows it in a critical message box.
void ReportInMessageBox(QWidget* parent, const std::exception& e);
template <class F>
void Guarded(QWidget* parent, F&& body,
             void (*report)(QWidget*, const std::exception&) = &ReportInMessageBox) {
  // Nothing may leave a slot (Qt's event loop cannot carry it), not even a
  // report that fails: the failure is told once, and only in the report.
  try {
    body();
  } catch (const std::exception& e) {
    try {
      report(parent, e);
    } catch (...) {
    }
  } catch (...) {
    try {
      report(parent, std::runtime_error("unknown error"));
    } catch (...) {
    }
  }
}

}  // namespace controlhost
