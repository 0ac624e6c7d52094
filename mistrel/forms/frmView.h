#pragma once
// The preview of the report about to be sent: its text, read-only, and one
// line per attachment that opens the file with the desktop's program. When
// the SDK log was not found, "Locate..." lets the user point at it.
#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace Mistrel::forms {

class frmView : public QDialog {
  Q_OBJECT
 public:
  explicit frmView(QWidget* parent = nullptr);

  // A click on attachment line i.
  void AttachmentClicked(int index);
  void Locate();
  // Opens the file with its program; a path without a folder opens nothing.
  static void OpenFile(const std::string& path);

  QPlainTextEdit* Text1;
  std::vector<QLabel*> lblAttachment;
  std::vector<QLabel*> picArrow;  // the arrows of the current template
  QPushButton* Command2;          // "Locate..."
  QPushButton* Command1;          // "Close Window"
};

}  // namespace Mistrel::forms
