/*
 * Turns the program's '|'-separated filter text into Qt's form, runs a modal file dialog with it,
 * and reports exceptions caught around slot bodies. RunFileDialog passes its filter through
 * FileDialogFilter and tells of a cancel by raising, so a normal return carries a chosen path.
 * ShowUnexpected is where Guarded sends what a slot body throws.
 */
#include "dunmere_rt/common/forms/FormKit.h"

#include <QFileDialog>
#include <QStringList>
#include <QWidget>
#include <stdexcept>

#include "dunmere_rt/common/modMistrel.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::forms {

QString FileDialogFilter(std::string_view filter) {
  auto parts = platform::Split(filter, "|");
  QStringList out;
  // The pieces are taken in twos, so one without a partner is dropped: "Data Files (*.mdb)
  // |*.mdb|" yields the single entry "Data Files (*.mdb)".
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string description(platform::Trim(parts[i]));
    std::string patterns(platform::Trim(parts[i + 1]));
    if (description.empty() && patterns.empty()) continue;
    QStringList globs;
    for (auto& p : platform::Split(patterns, ";")) {
      std::string glob(platform::Trim(p));
      if (glob.empty()) continue;
      globs << Q(glob);
      // "*.MDB" becomes "*.MDB *.mdb"; a glob already in lower case is not repeated.
      if (platform::ToLower(glob) != glob) globs << Q(platform::ToLower(glob));
    }
    // Qt reads the patterns from the parentheses of the description.
    std::string name(platform::Trim(description.substr(0, description.find('('))));
    // A description that is empty or starts with '(' leaves no name, so the raw patterns stand in
    // for it.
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
    // A component error keeps its number and source for the error handler; other exceptions have
    // only their text.
    if (auto* ce = dynamic_cast<const platform::ComponentError*>(&e))
      modMistrel::HandleError(ce->Description, ce->Number, ce->Source);
    else
      ShowMessageBox(parent, e.what(), mb::kCritical);
  } catch (...) {
    // nothing may leave a slot, not even a report that fails
  }
}

}  // namespace dunmere_rt::forms
