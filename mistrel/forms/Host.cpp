#include "mistrel/forms/Host.h"

#include <QWidget>
#include <mutex>

#include "platform/runtime/ComponentError.h"

namespace Mistrel::forms {

namespace {
std::mutex mu;
Host& Installed() {
  static Host host;
  return host;
}
Host Current() {
  std::lock_guard lock(mu);
  return Installed();
}
}  // namespace

void SetHost(const Host& host) {
  std::lock_guard lock(mu);
  Installed() = host;
}

QString Lines(std::string_view text) { return Q(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

int MessageBox(QWidget* parent, const std::string& text, int style, const std::string& title) {
  if (auto fn = Current().messageBox) return fn(parent, text, style, title);
  return (style & 7) == 4 || (style & 7) == 3 ? 7 : 1;
}

void BoldWhileFocused(QAbstractButton* button) {
  if (auto fn = Current().boldWhileFocused) fn(button);
}

std::string OpenFileDialog(QWidget* parent, const std::string& title, const std::string& filter) {
  if (auto fn = Current().openFileDialog) return fn(parent, title, filter);
  platform::Raise(32755, "CommonDialog", "Cancel was selected.");
}

int Twips(int twips, const QWidget* w) {
  int dpi = w ? w->logicalDpiY() : 96;
  return (twips * dpi + 720) / 1440;
}

}  // namespace Mistrel::forms
