// Every window of the program shows its focused button's caption in bold,
// and every button is wide enough for it: measured button by button, with a
// picture of each window.
#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/forms/frmMoreInfo.h"
#include "dunmere_rt/common/forms/tests/GuiTestSupport.h"
#include "dunmere_rt/database/forms/frmAdvanced.h"
#include "dunmere_rt/database/forms/frmSelectDB.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/main_window/frmMain.h"
#include "dunmere_rt/main_window/frmnotify.h"
#include "dunmere_rt/main_window/frmwelNew.h"
#include "dunmere_rt/cmdline/Program.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/operations/forms/frmShowHelp.h"
#include "dunmere_rt/operations/forms/frmTableName.h"
#include "dunmere_rt/operations/forms/frmmessage.h"
#include "dunmere_rt/operations/forms/frmstatus.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/forms/frmConfig.h"
#include "dunmere_rt/settings/forms/frmInfo.h"
#include "dunmere_rt/settings/forms/frmInternet.h"
#include "dunmere_rt/settings/forms/frmSelectTables.h"

namespace dunmere_rt::testing {
namespace {

// Runs in two parts: windows that can simply be constructed are measured directly from a table,
// and the server connection dialog, reachable here through its modal openers, is measured from
// inside a handler.
TEST(BoldCaptions, EveryButtonOfEveryWindowFitsItsCaptionInBold) {
  G().gIsAccess = true;
  modDB::LoadTableCatalog();
  // These models are handed to the windows by reference or pointer, so they are declared before
  // the windows and outlive them.
  TableGridModel grid;
  SettingsModel settings;
  settings.LoadConfig(true);
  MainOperations ops{grid, settings};
  RefreshTableSelection selection;
  selection.Load();
  Program program;

  // Holds a factory rather than a finished window, so each one is constructed only when its turn
  // comes and a problem is reported under its own name.
  struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Window windows[] = {
      {"frmMain", [&] { return std::make_unique<frmMain>(program); }},
      {"frmConfig", [&] { return std::make_unique<frmConfig>(settings); }},
      {"frmSelectDB", [&] { return std::make_unique<frmSelectDB>(ops, settings); }},
      {"frmMoreInfo", [] { return std::make_unique<frmMoreInfo>(); }},
      {"frmnotify", [] { return std::make_unique<frmnotify>(); }},
      {"frmwelNew", [] { return std::make_unique<frmwelNew>(); }},
      {"frmShowHelp", [] { return std::make_unique<frmShowHelp>(); }},
      {"frmTableName", [] { return std::make_unique<frmTableName>(); }},
      {"frmmessage", [] { return std::make_unique<frmmessage>(); }},
      {"frmstatus", [] { return std::make_unique<frmstatus>(); }},
      {"frmInfo", [&] { return std::make_unique<frmInfo>(nullptr, &settings, "Show2003"); }},
      {"frmInternet", [] { return std::make_unique<frmInternet>(); }},
      {"frmSelectTables", [&] { return std::make_unique<frmSelectTables>(selection); }},
  };
  for (const auto& w : windows) {
    // Adds the window's name to any failure below, which the shared checking helper could not tell
    // by itself.
    SCOPED_TRACE(w.name);
    // The window is destroyed at the end of each pass, before the next is made.
    auto window = w.make();
    ExpectButtonsFitBoldCaptions(window.get(), std::string("bold-captions-") + w.name + ".png");
    window->hide();
  }
  // The server connection dialog as its two openers show it (the second
  // names its button "Create database").
  for (bool create : {false, true}) {
    // The suffix keeps the second picture from overwriting the first:
    // "bold-captions-frmAdvanced.png" and "bold-captions-frmAdvanced-create.png".
    const std::string shot = std::string("bold-captions-frmAdvanced") + (create ? "-create" : "") + ".png";
    // The handler must be registered before the opener is called, because the modal call does not
    // return until the dialog is closed. Clicking Cancel is what ends it.
    OnNextModal([shot](QWidget* dialog) {
      ExpectButtonsFitBoldCaptions(dialog, shot);
      EXPECT_TRUE(ClickButton(dialog, "Cancel"));
    });
    if (create)
      frmAdvanced::ShowNewDatabase(nullptr, ops, "MYSQL");
    else
      frmAdvanced::ShowConnection(nullptr, settings, "MYSQL");
    // A handler still waiting would mean that the dialog never appeared and nothing was measured,
    // which would otherwise pass unnoticed.
    EXPECT_EQ(PendingModalHandlers(), 0);
  }
}

}  // namespace
}  // namespace dunmere_rt::testing
