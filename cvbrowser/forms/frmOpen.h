#pragma once
// "Open Database": the databases of the engine's configuration, one row
// each with its connection string masked, and "Add", which describes a new
// one through the wizard and puts it into the configuration file.
#include <QDialog>
#include <memory>

#include "cvbrowser/forms/BrowserTypes.h"

class QTreeWidget;

namespace cvbrowser::forms {

class frmAddDB;

class frmOpen : public QDialog {
  Q_OBJECT
 public:
  frmOpen(Corvalt::CvConfig& config, QWidget* parent = nullptr);
  ~frmOpen() override;

  // Modal; the chosen database, or nullptr when cancelled.
  std::shared_ptr<Corvalt::CvDatabase> OpenDB(QWidget* owner);
  void FillList();
  void Add();
  void Ok();

  QTreeWidget* List() const { return fpList1; }
  frmAddDB* Wizard();


 private:
  void RowSelected();
  void FitColumns();

  Corvalt::CvConfig& config_;
  QTreeWidget* fpList1 = nullptr;
  frmAddDB* wizard_ = nullptr;
  std::shared_ptr<Corvalt::CvDatabase> selected_;
  bool loaded_ = false;
  bool cancelled_ = true;
};

// A dialog placed 1600 twips right of and below its owner's top-left corner.
void PlaceBelowOwner(QWidget* dialog, QWidget* owner);

}  // namespace cvbrowser::forms
