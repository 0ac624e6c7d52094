#pragma once
// The add-database wizard: the kind of database, then its file or its
// server (tested before it may go on), then its name in the configuration.
// It describes the database only; its caller puts it into the
// configuration.
#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "cvbrowser/forms/BrowserTypes.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace cvbrowser::forms {

class frmAddDB : public QDialog {
  Q_OBJECT
 public:
  enum Step { kType, kFile, kServer, kName };
  frmAddDB(Corvalt::CvConfig& config, QWidget* parent = nullptr);
  ~frmAddDB() override;

  // Modal; the new database's description, or nullptr when cancelled.
  std::shared_ptr<Corvalt::CvDatabase> AddDatabase(QWidget* owner);

  // The buttons, as clicked.
  void Next();
  void Prev();
  void Test();
  void Cancel();

  Step CurrentStep() const { return step_; }
  bool ConnectionTested() const { return tested_; }
  const std::shared_ptr<Corvalt::CvDatabase>& Working() const { return db_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowStep(Step s);
  bool CheckFile(bool messages);
  void CopyServerBoxes();
  std::string UserName() const;
  void BoxLeft(QLineEdit* box);

  Corvalt::CvConfig& config_;
  QStackedWidget* frames_ = nullptr;
  std::array<QRadioButton*, 4> optDBType{};
  QLineEdit *txtMDB = nullptr, *txtServer = nullptr, *txtDatabase = nullptr, *txtUser = nullptr,
            *txtPassword = nullptr, *txtName = nullptr;
  QCheckBox* chkSSPI = nullptr;
  QLabel *lblType = nullptr, *lblMode = nullptr, *lblStatus = nullptr;
  QPushButton *command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;
  std::shared_ptr<Corvalt::CvDatabase> db_;
  Step step_ = kType;
  int type_ = 1;
  bool tested_ = false;
  bool cancelled_ = true;
};

}  // namespace cvbrowser::forms
