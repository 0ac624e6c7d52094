#pragma once
// A label that answers a click: the links of the welcome window and the About
// box, and the parts of the About box that close it.
#include <QLabel>

namespace dunmere_rt::forms {

class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ClickableLabel(const QString& text = {}, QWidget* parent = nullptr);
  // Shown as a link: underlined, in the link colour, with the hand pointer.
  void ShowAsLink();

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace dunmere_rt::forms
