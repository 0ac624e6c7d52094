#pragma once
// The base of every control the system's control libraries place on a form:
// what a control host gives a control. Its design-time properties are saved
// into and loaded from the host's PropertyBag; every property change is
// reported by name (PropertyChanged); the host's ambient font and user mode
// (design or run) are read from the host; sizes and positions are in twips
// (1440 to the inch, from the screen's logical resolution); and the
// validate-on-leaving rule asks the control to Validate when the focus moves
// from it to a widget that causes validation, keeping the focus in the
// control when it cancels.
#include <QFont>
#include <cstdint>
#include <QString>
#include <QWidget>

namespace controlhost {

class PropertyBag;

// A key as the controls' key events number it: letters by their capital,
// digits, Enter 13, Escape 27, the arrows 37 to 40, Delete 46, F1 112; the
// shift state 1 Shift, 2 Ctrl, 4 Alt added up.
std::int16_t KeyCodeOf(int qtKey);
std::int16_t ShiftOf(Qt::KeyboardModifiers modifiers);

// What the host tells its controls about itself.
struct AmbientProperties {
  QFont font;
  bool userMode = true;  // false while the form is being designed
};

// 1440 twips to the inch, at the widget's logical resolution (the primary
// screen's when none is given).
int TwipsToPixelsX(int twips, const QWidget* w = nullptr);
int TwipsToPixelsY(int twips, const QWidget* w = nullptr);
int PixelsToTwipsX(int pixels, const QWidget* w = nullptr);
int PixelsToTwipsY(int pixels, const QWidget* w = nullptr);

// Whether moving the focus to `target` makes the control losing it validate:
// true unless the widget, or an ancestor of it, has its "causesValidation"
// property set to false.
bool CausesValidation(const QWidget* target);
void SetCausesValidation(QWidget* target, bool on);

class UserControl : public QWidget {
  Q_OBJECT
 public:
  explicit UserControl(QWidget* parent = nullptr);

  // The host's ambient properties; a control with none set reads the
  // application's font and run mode.
  const AmbientProperties& Ambient() const { return ambient_; }
  void SetAmbient(const AmbientProperties& ambient) { ambient_ = ambient; }

  // A new control placed on a host for the first time.
  virtual void InitProperties() {}
  // The saved state, in the control's own key order.
  virtual void ReadProperties(const PropertyBag& bag) = 0;
  virtual void WriteProperties(PropertyBag& bag) const = 0;

  // Asked by the validate-on-leaving rule; setting cancel keeps the focus.
  virtual void Validate(bool& cancel) { (void)cancel; }

  int WidthTwips() const { return PixelsToTwipsX(width(), this); }
  int HeightTwips() const { return PixelsToTwipsY(height(), this); }
  void ResizeTwips(int widthTwips, int heightTwips);

 signals:
  void PropertyChanged(const QString& name);

 protected:
  void NotifyPropertyChanged(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

 private:
  AmbientProperties ambient_;
};

// The nearest control that holds `w` (w itself included), or none.
UserControl* ControlOf(QWidget* w);

}  // namespace controlhost
