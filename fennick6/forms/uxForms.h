#pragma once
// The library's windows and the host's main form: the main form is kept as
// the thread's gMainForm (a weak reference that ends with the form), and the
// library's dialogs are shown modally, owned by it, centred over it where a
// dialog asks.
#include "fennick6/uxGlobals.h"

class QDialog;
class QWidget;

namespace Fennick6 {

// Keeps `form` as the main form of the calling thread until it is set again
// or the form goes; none clears it.
void SetMainForm(QWidget* form);
// The main form, or none.
QWidget* MainForm();
// A window's place and size in twips.
FormRect RectOf(const QWidget* w);
// Moves `dialog` to stand centred over `owner` (PositionForm of the core).
void PositionForm(QWidget* dialog, const QWidget* owner);
// Shows `dialog` modally, owned by the main form when there is one (and then
// positioned over it when `centre`); returns the dialog's result.
int ShowOwned(QDialog* dialog, bool centre);

}  // namespace Fennick6
