#pragma once
// A panel of the main window's status bar. It asks the bar for its own
// width, and gives way down to what its text needs (or less, for a text
// longer than that width), so that the panels fit side by side in a window
// narrower than their widths together; a text longer than the room the
// panel gets is cut with an ellipsis inside it (the whole text as its
// tooltip), never drawn over the panel beside it.
#include "dunmere_rt/common/forms/ClickableLabel.h"

namespace dunmere_rt::forms {

class StatusBarPanel : public ClickableLabel {
 public:
  StatusBarPanel(int width, QWidget* parent);
  void SetFullText(const QString& text);
  // The text as it was set, whatever the panel shows of it.
  const QString& FullText() const { return full_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int TextWidth() const;
  void Elide();
  int width_;
  QString full_;
};

}  // namespace dunmere_rt::forms
