#pragma once
// Support for the window tests: one QApplication for the test program on
// Qt's offscreen platform, and a way to answer the modal windows a step
// opens (a message box, a dialog) from inside their own event loop, as a
// person would.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QAbstractItemView;
class QComboBox;

namespace controlhost::testing {

// Runs `act` on the next modal window that opens (checked every few
// milliseconds from the event loop) and forgets it. Queued handlers run in
// order, one per window. The handler closes the window itself (a click).
void OnNextModal(std::function<void(QWidget*)> act);
// The same, for the next message box only: when a box over a dialog closes,
// the dialog is the active modal window again until the dialog's next box
// opens, and a plain handler queued meanwhile would take the dialog.
void OnNextMessageBox(std::function<void(QWidget*)> act);
// The same, for the next modal window whose object name is `name` only (a
// dialog opened from inside another modal one).
void OnNextWindowNamed(const QString& name, std::function<void(QWidget*)> act);
// Shorthands: click the button of the next modal window whose text is
// `button` (its mnemonic ampersands ignored), keeping the window's text.
void ClickOnNextModal(const QString& button, std::string* shownText = nullptr);
// The same, for the next message box only.
void ClickOnNextMessageBox(const QString& button, std::string* shownText = nullptr);
// Handlers queued and not yet used (a test checks that every window came).
int PendingModalHandlers();
// Drops queued handlers and closes any modal window left open.
void ResetModalHandlers();

// The visible text of a message box or of every label of a window.
std::string WindowText(QWidget* w);
// Clicks the push button or check box of the window with that text.
bool ClickButton(QWidget* window, const QString& text);

// Runs the event loop until `done` answers true or `ms` milliseconds pass.
bool RunUntil(const std::function<bool()>& done, int ms = 5000);

// Where screenshots go: the build folder's "screenshots", and its
// "screenshots/xvfb" for the tests run under an X server.
std::string ScreenshotPath(const std::string& name);
// The platform the tests' windows run on: "offscreen", or "xcb" under Xvfb.
std::string GuiPlatform();

// No cell of the view cuts its text: every cell of the rows in view (every
// row when `allRows`) holds its text in the view's font within the room the
// style leaves it (its rectangle less the check box, the icon and the
// style's text margins), as the style's own painting measures it. Returns
// the cells checked.
int ExpectNoCutCells(QAbstractItemView* view, bool allRows = false);
// The same for every item view shown in the window, on every page of its
// tab widgets; saves a picture of the window as `shot` (of each page but the
// first as shot-N.png). Returns the cells checked.
int ExpectNoCutCellsInWindow(QWidget* window, const std::string& shot);

// The share of a picture's pixels that are drawn (not transparent), 0 to 1.
double DrawnShare(const QPixmap& picture);

// Drops the combo's list down and checks its width as a person sees it: at
// least the combo's, and its rows no wider than `controlWidth` or than its
// widest row needs. Saves the list's picture as `shot` and closes it.
void ExpectDroppedListFitsCombo(QComboBox* combo, int controlWidth, const std::string& shot);

// Every shown push button of the window (on every page of its tab widgets)
// fits its caption: its contents (inside frame and margins) hold the
// caption's width, and a button of the bold-while-focused rule holds it in
// bold, before and while it has the focus; the window keeps its size. Saves
// a picture of the window with its longest caption focused as `shot`.
void ExpectButtonsFitBoldCaptions(QWidget* window, const std::string& shot);

// Makes the window the active one, on any platform.
void Activate(QWidget* window);

// A test's form: the controls under test placed one under another and,
// once Show() made the form active, a plain box ("other") that causes
// validation, so focus moves between them are real.
class FormTest : public ::testing::Test {
 protected:
  FormTest();
  void TearDown() override;
  template <class C>
  C* Place(C* c) {
    AddToForm(c);
    return c;
  }
  void Show();
  // A message box took the activation; the window manager gives it back.
  void Reactivate();

  QWidget form_;
  QWidget* other_ = nullptr;

 private:
  void AddToForm(QWidget* w);
};

}  // namespace controlhost::testing
