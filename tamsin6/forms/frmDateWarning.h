#pragma once
// frmDateWarning: the information window about the date forms the date box
// accepts.
#include <QDialog>

class QPushButton;

namespace Tamsin6 {

class frmDateWarning : public QDialog {
  Q_OBJECT
 public:
  explicit frmDateWarning(QWidget* parent = nullptr);
  QPushButton* Command1;
};

}  // namespace Tamsin6
