#pragma once
// The error-report dialog, in its two templates: the standard frmmain and
// the graphic frmGraphic (the same behaviour, other texts and colours). It
// tells the user an error occurred, offers the preview, takes contact
// details and sends the report through the desktop's mail program.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Mistrel {
class SmtpSender;
}

namespace Mistrel::forms {

class frmReport : public QDialog {
  Q_OBJECT
 public:
  explicit frmReport(bool standardTemplate, QWidget* parent = nullptr);
  ~frmReport() override;

  bool StandardTemplate() const { return standard_; }
  // Fills the dialog, builds ReportText and ReportBody, shows it modally;
  // 0 when it has closed.
  std::int32_t loadBox(const std::string& sApp, const std::string& sErrMsg, std::int32_t lErrNumber,
                       const std::string& sAppVer);
  // The direct sender by SMTP (no command of the dialog uses it).
  void SendEmail(const std::string& fromName, const std::string& toName, const std::string& subject,
                 const std::string& emailBody);
  SmtpSender& Smtp();

  void SendReport();
  void DontSend();
  void ShowPreview();
  void LockContactFields(bool disable);

  QLabel* lblerr;
  QLabel* lblMore;
  QLabel* lblclickdetail;
  QGroupBox* Frame1;
  QCheckBox* chkcontact;
  QLabel *Label4, *Label3, *Label8;
  QLineEdit *txtname, *txtphone, *txtEmail;
  QPushButton* cmdSend;
  QPushButton* cmdUnload;

 private:
  void ContactToggled(bool checked);
  void SetContactBackground(bool white);
  bool standard_;
  std::unique_ptr<SmtpSender> smtp_;
};

}  // namespace Mistrel::forms
