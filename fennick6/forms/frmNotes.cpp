/*
 * Shows the notes of a customer or vendor in a modal window and hands the edited text back to the
 * object. ShowNotes first has Take fill the widgets and bind a writer for the entity's type, then
 * builds the print text from those widgets, and then sets the window up for editing or reading by
 * the qbXML version. Ok passes the text to the bound writer, while Cancel just closes. Printing
 * uses a second, hidden text box, so its layout and font stay apart from the box the user edits.
 */
#include "fennick6/forms/frmNotes.h"

#include <dlfcn.h>

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#ifdef KELVARO_HAVE_PRINTSUPPORT
#include <QPrintDialog>
#include <QPrinter>
#endif

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/session/QBConnection.h"
#include "fennick6/forms/uxForms.h"
#include "fennick6/uxGlobals.h"
#include "platform/controlhost/FormKit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Regional.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/shell/Process.h"

namespace Fennick6 {

using controlhost::Q;
using controlhost::S;

namespace {

constexpr const char* kCrLf = "\r\n";

// Takes the date from platform::Clock, which the tests set, so that stamps and print headings can
// be predicted.
std::string Today() { return platform::ShortDateText(platform::Clock::NowDate()); }

// The folder of this library's file.
std::string LibraryFolder() {
  Dl_info info{};
  // Looks up the module that contains this function's own address, which need not be the program
  // that loaded it.
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname)
    return platform::shell::ParentOf(info.dli_fname);
  return {};
}

// A common shape for both entity types, so that the code filling the widgets need not know which
// one it has.
struct Details {
  std::string notes, company, contact, phone, altContact, altPhone;
};

// Works for any type with these six getters. Their order must match the members of Details: all
// are strings, so two swapped ones would still compile.
template <class T>
Details DetailsOf(const T& e) {
  return {e.Notes(), e.CompanyName(), e.Contact(), e.Phone(), e.AltContact(), e.AltPhone()};
}

}  // namespace

frmNotes::frmNotes(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Notes");
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  frame_ = new QGroupBox(this);
  frame_->setObjectName("fraCustName");
  auto* lines = new QVBoxLayout(frame_);
  // This order is shared with the captions in Take and the lines of BuildPrintCopy, which go by
  // index.
  const char* names[] = {"lblCompany", "lblContact", "lblPhone", "lblAltContact", "lblAltPhone"};
  for (int i = 0; i < 5; ++i) {
    labels_[i] = new QLabel(frame_);
    labels_[i]->setObjectName(names[i]);
    lines->addWidget(labels_[i]);
  }
  left->addWidget(frame_);
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName("rtfNotes");
  notes_->setFont(QFont("Arial", 8));
  left->addWidget(notes_, 1);
  // Not part of a layout and hidden; it just holds the text and font that Print sends to the
  // printer.
  printCopy_ = new QPlainTextEdit(this);
  printCopy_->setObjectName("rtfText");
  QFont printFont("Times New Roman", 9);
  printFont.setBold(true);
  printCopy_->setFont(printFont);
  printCopy_->hide();
  outer->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  ok_ = new QPushButton("Ok", this);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  help_ = new QPushButton("Help", this);
  date_ = new QPushButton("&Date Stamp", this);
  print_ = new QPushButton("Print", this);
  for (auto* b : {ok_, cancel_, help_, date_, print_}) buttons->addWidget(b);
  buttons->addStretch();
  outer->addLayout(buttons);
  for (auto* b : {ok_, help_, print_}) controlhost::BoldWhileFocused(b);
  connect(ok_, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Ok(); }); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(help_, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Help(); }); });
  connect(date_, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { DateStamp(); }); });
  connect(print_, &QPushButton::clicked, this, [this] { controlhost::Guarded(this, [&] { Print(); }); });
  resize(520, 360);
}

// Both the type code and the cast must agree. The false returns come before any member is changed,
// so a refused entity leaves the window's earlier contents alone.
bool frmNotes::Take(const std::shared_ptr<Pavimo60::pvListObject>& entity) {
  Details d;
  if (entity && entity->ObjectType() == Pavimo60::voObjectTypeCustomer) {
    auto c = std::dynamic_pointer_cast<Pavimo60::Customer>(entity);
    if (!c) return false;
    d = DetailsOf(*c);
    // The writer holds its own shared pointer, so the object stays alive for as long as this
    // function is kept.
    writeNotes_ = [c](const std::string& text) { c->SetNotes(text); };
  } else if (entity && entity->ObjectType() == Pavimo60::voObjectTypeVendor) {
    auto v = std::dynamic_pointer_cast<Pavimo60::Vendor>(entity);
    if (!v) return false;
    d = DetailsOf(*v);
    writeNotes_ = [v](const std::string& text) { v->SetNotes(text); };
  } else {
    return false;
  }
  entity_ = entity;
  notes_->clear();
  notes_->setPlainText(Q(d.notes));
  frame_->setTitle(Q("Notes for: " + entity->Name()));
  const std::pair<const char*, std::string*> shown[] = {{"Company: ", &d.company},
                                                        {"Contact: ", &d.contact},
                                                        {"Phone: ", &d.phone},
                                                        {"Alt Contact: ", &d.altContact},
                                                        {"Alt Phone: ", &d.altPhone}};
  // A missing detail leaves its label empty, without a caption; clearing first removes what an
  // earlier entity had there.
  for (int i = 0; i < 5; ++i) {
    labels_[i]->clear();
    if (!shown[i].second->empty()) labels_[i]->setText(Q(shown[i].first + *shown[i].second));
  }
  return true;
}

bool frmNotes::Editable() const {
  // Compared as numbers, since as text "13.0" would sort before "3.0". A version that does not
  // parse counts as read-only.
  auto v = platform::ParseDouble(gQBConnection()->qbxmlVersion());
  return v && *v >= 3.0;
}

// Reads the frame title, labels and notes box, so Take has to run first. The layout is made of
// blanks and line breaks alone, and an empty label still takes up its line.
void frmNotes::BuildPrintCopy() {
  std::string copy = std::string(kCrLf) + kCrLf + std::string(105, ' ') + "Contact Notes" + std::string(90, ' ') +
                     Today() + kCrLf + kCrLf + kCrLf + kCrLf;
  copy += "   " + S(frame_->title()) + kCrLf + kCrLf;
  for (int i = 0; i < 4; ++i) copy += "   " + S(labels_[i]->text()) + kCrLf + kCrLf;
  copy += "   " + S(labels_[4]->text()) + kCrLf + kCrLf + kCrLf;
  copy += S(notes_->toPlainText());
  printCopy_->setPlainText(Q(copy));
}

void frmNotes::ShowNotes(const std::shared_ptr<Pavimo60::pvListObject>& entity) {
  if (!Take(entity)) {
    controlhost::ShowMessageBox(parentWidget(), "Invalid Entity Specified to ShowNotes", controlhost::mb::kOkOnly);
    return;
  }
  BuildPrintCopy();
  // Both branches set the read-only state, the stamp button and the title, so the same window can
  // be shown again for another entity.
  if (Editable()) {
    notes_->setEnabled(true);
    notes_->setReadOnly(false);
    date_->show();
    setWindowTitle(Q("Notepad-" + entity->Name()));
  } else {
    notes_->setReadOnly(true);
    date_->hide();
    setWindowTitle(Q("Notepad-" + entity->Name() + " (Read-only)"));
  }
  ShowOwned(this, true);
}

void frmNotes::Ok() {
  // Ok can be clicked in the read-only window too, so the version is checked again here;
  // writeNotes_ is empty until Take has accepted an entity.
  if (Editable() && writeNotes_) {
    // The box's lines are LF; the object library's texts break with CR LF.
    std::string text = platform::ReplaceAll(S(notes_->toPlainText()), "\n", kCrLf);
    writeNotes_(text);
  }
  accept();
}

// Inserts the stamp by rebuilding the whole text. setPlainText sends the cursor to the start, so
// it is set again just behind the stamp: with a ten-character date the stamp has 13 characters,
// and a cursor at 0 ends at 13.
void frmNotes::DateStamp() {
  QTextCursor c = notes_->textCursor();
  QString all = notes_->toPlainText();
  int at = c.position();
  QString stamp = Q(Today() + ":  ");
  notes_->setPlainText(all.left(at) + stamp + all.mid(at));
  QTextCursor after = notes_->textCursor();
  after.setPosition(at + int(stamp.size()));
  notes_->setTextCursor(after);
  notes_->setFocus();
}

// Built without print support, this does nothing.
void frmNotes::Print() {
#ifdef KELVARO_HAVE_PRINTSUPPORT
  try {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (printCopy_->textCursor().hasSelection()) dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dialog.exec() != QDialog::Accepted) return;
    printCopy_->print(&printer);
  } catch (...) {
    // A printer that fails ends the command without a message.
  }
#endif
}

void frmNotes::Help() {
  // The help file is looked for in a "Help" folder beside the library's own file, whatever the
  // current directory is.
  std::string file = platform::shell::JoinPath(platform::shell::JoinPath(LibraryFolder(), "Help"), "Miravel.chm");
  if (!platform::shell::OpenWithDesktop(file))
    controlhost::ShowMessageBox(this, "The help file could not be opened: " + file, controlhost::mb::kCritical, " ");
}

}  // namespace Fennick6
