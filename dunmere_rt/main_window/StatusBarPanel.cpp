/*
 * Keeps the whole text apart from the shown one and cuts it again whenever the text or the panel's
 * width changes.
 */
#include "dunmere_rt/main_window/StatusBarPanel.h"

#include <QResizeEvent>
#include <algorithm>

namespace dunmere_rt::forms {

StatusBarPanel::StatusBarPanel(int width, QWidget* parent) : ClickableLabel(QString(), parent), width_(width) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
}

void StatusBarPanel::SetFullText(const QString& text) {
  full_ = text;
  // The least width depends on the text, so the layout has to be told before the text is cut to
  // the present width.
  updateGeometry();
  Elide();
}

int StatusBarPanel::TextWidth() const {
  // The text, the frame on either side and the label's margins.
  return fontMetrics().horizontalAdvance(full_) + 2 * frameWidth() + 2 * margin() + 6;
}

QSize StatusBarPanel::sizeHint() const { return {width_, ClickableLabel::sizeHint().height()}; }

// With width_ 100, a text needing 60 gives 60 and one needing 150 gives 100.
QSize StatusBarPanel::minimumSizeHint() const {
  return {std::min(width_, TextWidth()), ClickableLabel::minimumSizeHint().height()};
}

void StatusBarPanel::resizeEvent(QResizeEvent* event) {
  ClickableLabel::resizeEvent(event);
  Elide();
}

void StatusBarPanel::Elide() {
  const int room = contentsRect().width() - 2 * margin() - 4;
  const QString shown =
      TextWidth() <= width() ? full_ : fontMetrics().elidedText(full_, Qt::ElideRight, std::max(room, 0));
  setText(shown);
  setToolTip(shown == full_ ? QString() : full_);
}

}  // namespace dunmere_rt::forms
