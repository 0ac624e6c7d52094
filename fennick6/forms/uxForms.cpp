/*
 * Links the host's main form to the globals and shows dialogs over it. SetMainForm wraps the form
 * and leaves a weak reference, which MainForm locks and turns back into a widget for ShowOwned.
 */
#include "fennick6/forms/uxForms.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "platform/controlhost/UserControl.h"

namespace Fennick6 {

namespace {

// The main form as the core sees it; owned by a child object of the form,
// so the core's weak reference ends with the form.
class QtHostForm : public HostForm {
 public:
  explicit QtHostForm(QWidget* w) : widget(w) {}
  FormRect Rect() const override { return widget ? RectOf(widget) : FormRect{}; }
  QPointer<QWidget> widget;
};

class HostFormHolder : public QObject {
 public:
  HostFormHolder(QWidget* form, std::shared_ptr<QtHostForm> f) : QObject(form), host(std::move(f)) {}
  std::shared_ptr<QtHostForm> host;
};

}  // namespace

void SetMainForm(QWidget* form) {
  auto& g = Globals();
  g.gMainForm.reset();
  if (!form) return;
  auto host = std::make_shared<QtHostForm>(form);
  // The form, as QObject parent, deletes the holder and with it the strong reference to the
  // wrapper; without the holder the weak gMainForm would expire on return.
  new HostFormHolder(form, host);
  g.gMainForm = host;
}

QWidget* MainForm() {
  auto f = std::dynamic_pointer_cast<QtHostForm>(Globals().gMainForm.lock());
  return f ? f->widget.data() : nullptr;
}

FormRect RectOf(const QWidget* w) {
  QRect r = w->geometry();
  return {controlhost::PixelsToTwipsX(r.x(), w), controlhost::PixelsToTwipsY(r.y(), w),
          controlhost::PixelsToTwipsX(r.width(), w), controlhost::PixelsToTwipsY(r.height(), w)};
}

void PositionForm(QWidget* dialog, const QWidget* owner) {
  FormRect to = Fennick6::PositionForm(RectOf(dialog), RectOf(owner));
  dialog->move(controlhost::TwipsToPixelsX(to.left, dialog), controlhost::TwipsToPixelsY(to.top, dialog));
}

int ShowOwned(QDialog* dialog, bool centre) {
  if (QWidget* owner = MainForm()) {
    // This setParent replaces the window flags, so the old ones are passed on; Qt::Dialog keeps
    // the dialog a window of its own inside its new parent.
    if (dialog->parentWidget() != owner) dialog->setParent(owner, dialog->windowFlags() | Qt::Dialog);
    if (centre) {
      // Sized first, because centring reads the dialog's geometry.
      dialog->adjustSize();
      PositionForm(dialog, owner);
    }
  }
  dialog->setModal(true);
  return dialog->exec();
}

}  // namespace Fennick6
