/*
 * Swaps the global user seam for one bound to a given window and restores the old one on
 * destruction. While it is installed, message boxes and file dialogs are raised over that window,
 * and the remaining requests are forwarded to the seam it replaced. Both objects share ownership
 * of that earlier seam.
 */
#include "dunmere_rt/common/forms/ScopedWindowUi.h"

#include <QWidget>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/FormKit.h"
#include "platform/ado/ConnectionString.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt::forms {

WindowUi::WindowUi(QWidget* window, std::shared_ptr<UiPort> outer) : window_(window), outer_(std::move(outer)) {}

MsgResult WindowUi::MsgBox(const std::string& text, int style, const std::string& title) {
  return ShowMessageBox(window_, platform::ado::MaskPasswords(text), style, title);
}

std::string WindowUi::OpenFileDialog(const std::string& title, const std::string& filter) {
  return RunFileDialog(window_, title, filter, false);
}

void WindowUi::SetStatusPanel(int panel, const std::string& text) {
  // Without an outer seam the status text is dropped.
  if (outer_) outer_->SetStatusPanel(panel, text);
}

void WindowUi::ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                          const std::string& valueName) {
  if (outer_) outer_->ShowNotice(message, heading, kind, valueName);
  else UiPort::ShowNotice(message, heading, kind, valueName);
}

// With no outer seam to ask, the answer is no.
bool WindowUi::ConfirmWebBrowser() { return outer_ && outer_->ConfirmWebBrowser(); }

ScopedWindowUi::ScopedWindowUi(QWidget* window) {
  Ui();  // makes the default seam when none is installed yet
  previous_ = G().ui;
  G().ui = std::make_shared<WindowUi>(window, previous_);
}

// Nested scopes must end in reverse order, or an older seam would replace a newer one.
ScopedWindowUi::~ScopedWindowUi() { G().ui = previous_; }

}  // namespace dunmere_rt::forms
