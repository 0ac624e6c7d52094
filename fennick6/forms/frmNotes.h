#pragma once
// The notes of one customer or vendor: read and, from qbXML 3.0 on, edited,
// stamped with today's date, printed with the contact details. "Ok" writes
// the text back into the object's Notes (the caller commits); below 3.0 the
// window is read-only and "Ok" writes nothing.
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Pavimo60 {
class pvListObject;
}

namespace Fennick6 {

class frmNotes : public QDialog {
  Q_OBJECT
 public:
  explicit frmNotes(QWidget* parent = nullptr);
  // A customer or a vendor; any other entity gets "Invalid Entity Specified
  // to ShowNotes" and no window.
  void ShowNotes(const std::shared_ptr<Pavimo60::pvListObject>& entity);

  QPlainTextEdit* rtfNotes() const { return notes_; }
  QPlainTextEdit* rtfText() const { return printCopy_; }
  QGroupBox* fraCustName() const { return frame_; }
  QLabel* label(int i) const { return labels_[i]; }  // company, contact, phone, alt contact, alt phone
  QPushButton* cmdDate() const { return date_; }
  // The window's own steps, as its buttons run them.
  void DateStamp();
  void Print();
  void Help();
  void Ok();

 private:
  // Reads the notes and details from the entity; false for another type.
  bool Take(const std::shared_ptr<Pavimo60::pvListObject>& entity);
  bool Editable() const;
  void BuildPrintCopy();

  QGroupBox* frame_;
  QLabel* labels_[5];
  QPlainTextEdit* notes_;
  QPlainTextEdit* printCopy_;
  QPushButton *ok_, *cancel_, *help_, *date_, *print_;
  std::shared_ptr<Pavimo60::pvListObject> entity_;
  std::function<void(const std::string&)> writeNotes_;
};

}  // namespace Fennick6
