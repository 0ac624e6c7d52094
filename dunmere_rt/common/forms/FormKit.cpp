#include "dunmere_rt/common/forms/FormKit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileDialog>
#include <QStringList>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <stdexcept>

#include "dunmere_rt/common/modMistrel.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::forms {

QString Lines(std::string_view text) {
  QString q = Q(text);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  q.replace(QChar('\r'), QChar('\n'));
  return q;
}

namespace {

class BoldOnFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      if (auto* w = qobject_cast<QWidget*>(watched)) {
        QFont f = w->font();
        f.setBold(event->type() == QEvent::FocusIn);
        w->setFont(f);
      }
    }
    return false;
  }
};

}  // namespace

void BoldWhileFocused(QAbstractButton* button) {
  if (!button || button->property("kelvaroBoldOnFocus").toBool()) return;
  button->setProperty("kelvaroBoldOnFocus", true);
  button->installEventFilter(new BoldOnFocus(button));
}

void BoldButtonsWhileFocused(QWidget* window) {
  for (auto* b : window->findChildren<QPushButton*>()) BoldWhileFocused(b);
}

MsgResult ShowMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title) {
  QMessageBox box(parent);
  box.setWindowTitle(Q(title.empty() ? std::string("DunmereRT") : title));
  box.setText(Lines(text));
  switch (style & 0x70) {
    case mb::kCritical: box.setIcon(QMessageBox::Critical); break;
    case mb::kQuestion: box.setIcon(QMessageBox::Question); break;
    case mb::kExclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::kInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  switch (style & 0x7) {
    case mb::kOkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case mb::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case mb::kYesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  BoldButtonsWhileFocused(&box);
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgResult::Yes;
    case QMessageBox::No: return MsgResult::No;
    case QMessageBox::Cancel: return MsgResult::Cancel;
    case QMessageBox::Ok: return MsgResult::Ok;
    default: return DefaultAnswer(style);  // closed with Escape or the close box
  }
}

QString FileDialogFilter(std::string_view filter) {
  auto parts = platform::Split(filter, "|");
  QStringList out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string description(platform::Trim(parts[i]));
    std::string patterns(platform::Trim(parts[i + 1]));
    if (description.empty() && patterns.empty()) continue;
    QStringList globs;
    for (auto& p : platform::Split(patterns, ";")) {
      std::string glob(platform::Trim(p));
      if (glob.empty()) continue;
      globs << Q(glob);
      if (platform::ToLower(glob) != glob) globs << Q(platform::ToLower(glob));
    }
    // Qt reads the patterns from the parentheses of the description.
    std::string name(platform::Trim(description.substr(0, description.find('('))));
    if (name.empty()) name = patterns;
    out << Q(name) + " (" + globs.join(' ') + ")";
  }
  if (out.isEmpty()) out << QStringLiteral("All files (*)");
  return out.join(QStringLiteral(";;"));
}

std::string RunFileDialog(QWidget* parent, const std::string& title, const std::string& filter, bool save) {
  QFileDialog dialog(parent, Q(title), QString(), FileDialogFilter(filter));
  dialog.setObjectName(save ? "SaveFileDialog" : "OpenFileDialog");
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    platform::Raise(32755, "CommonDialog", "Cancel was selected.");
  return S(dialog.selectedFiles().front());
}

void ShowUnexpected(QWidget* parent, const std::exception& e) {
  try {
    if (auto* ce = dynamic_cast<const platform::ComponentError*>(&e))
      modMistrel::HandleError(ce->Description, ce->Number, ce->Source);
    else
      ShowMessageBox(parent, e.what(), mb::kCritical);
  } catch (...) {
  }
}

}  // namespace dunmere_rt::forms
