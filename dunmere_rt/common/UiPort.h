#pragma once
// The main program's seam to its user: message boxes, file dialogs and the
// status bar. The windows bind a Qt implementation; the command line and the
// tests use their own. Without one installed, HeadlessUi answers every box
// with its safe default (OK, No, Cancel) and keeps the texts, so nothing ever waits.
#include <memory>
#include <string>
#include <vector>

#include "platform/controlhost/MessageStyles.h"

namespace dunmere_rt {

// Message-box styles and answers as every window of the system numbers them.
namespace mb = controlhost::mb;
using controlhost::MsgResult;
using controlhost::DefaultAnswer;

class UiPort {
 public:
  virtual ~UiPort() = default;
  // Shows a message box; an empty title means the program's title.
  virtual MsgResult MsgBox(const std::string& text, int style, const std::string& title = {}) = 0;
  // An open-file dialog: the chosen path, or raises 32755 when cancelled.
  virtual std::string OpenFileDialog(const std::string& title, const std::string& filter) = 0;
  // A panel of the main window's status bar (1-based).
  virtual void SetStatusPanel(int panel, const std::string& text) = 0;
  // A notice the user can silence for good, kept in the settings value
  // `valueName` (kind "INFO" or a warning). The default shows it as a plain
  // message box unless it is silenced; the windows show their own.
  virtual void ShowNotice(const std::string& message, const std::string& heading, const std::string& kind,
                          const std::string& valueName);
  // Asked before a web page is opened: may the browser be started? The
  // windows ask the user; without them nobody can say yes.
  virtual bool ConfirmWebBrowser() { return false; }
};

// What HeadlessUi was asked, for the command line and the tests.
struct ShownMessage {
  std::string text;
  int style = 0;
  std::string title;
};

class HeadlessUi : public UiPort {
 public:
  MsgResult MsgBox(const std::string& text, int style, const std::string& title = {}) override;
  // Raises 32755: there is nobody to choose, unless a path was queued.
  std::string OpenFileDialog(const std::string& title, const std::string& filter) override;
  void SetStatusPanel(int panel, const std::string& text) override;

  // Queued answers, used in order; when none is left the default button.
  std::vector<MsgResult> answers;
  std::vector<std::string> chosenFiles;
  std::vector<ShownMessage> shown;
  std::vector<std::string> panels = std::vector<std::string>(6);
};

}  // namespace dunmere_rt
