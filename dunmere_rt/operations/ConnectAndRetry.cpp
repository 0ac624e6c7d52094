// Connecting to QuickBooks, the retry window's countdown, the data-file size
// check and closing the connection.
#include "dunmere_rt/operations/MainOperations.h"

#include <filesystem>
#include <fstream>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvList.h"
#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/common/modMistrel.h"
#include "dunmere_rt/database/DbAccess.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/Messages.h"
#include "dunmere_rt/operations/OperationsShared.h"
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/Notices.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace fs = std::filesystem;
using platform::ComponentError;
using platform::Variant;
using namespace ops_shared;

// Returns 0 once connected and 1 when the attempt is given up. The loop goes round again only when
// ConnectFailed sets its again flag; a wait in the retry window is not spent here, as RetryTick
// later starts the whole operation anew. The attempt count is a member of longer life than one
// call, so it carries over between calls.
int MainOperations::ConnectQuickBooks(bool forPopulate) {
  auto& g = G();
  auto& ui = OpsUi();
  for (;;) {
    // Tested before counting: a count of 3 still gets its try and becomes 4, and the next entry
    // stops here.
    if (gConnectAttempts > 3) {
      CancelRetry();
      return 1;
    }
    ++gConnectAttempts;
    // Cleared before the try, so a failed one can't leave CopyCompanyTable relying on the path of
    // an earlier session.
    mCompanyRead = false;
    bool again = false;
    try {
      qbConn_ = Pavimo60::PavimoGlobals::QBConnection();
      qbConn_->Connect("", kAppName, platform::qbxmlrp::FileOpenMode::DontCare, g.gCompanyPath);
    } catch (const ComponentError& e) {
      int r = ConnectFailed(e.Number, e.Description, forPopulate, again);
      if (again) continue;
      return r;
    }
    mQBXMLVersion = qbConn_->qbxmlVersion();
    mCompanyPath = qbConn_->CompanyPath();
    // All three start false because the branches below set only what applies: the UK, OZ and AU
    // branch, for one, leaves the version 3 flag as it is here.
    g.gQBXML2Supported = g.gQBXML3Supported = g.gNonUSQuickBooks = false;
    const std::string& v = mQBXMLVersion;
    std::string head = platform::ToUpper(v.substr(0, 2));
    // Prefixed versions are read as numbers: "CA12.0" is above 3.0, whatever its last characters say.
    if (head == "CA") {
      double n = VersionNumber(v);
      g.gNonUSQuickBooks = true;
      g.gQBXML2Supported = n >= 2.0;
      g.gQBXML3Supported = n >= 3.0;
    } else if (head == "UK" || head == "OZ" || head == "AU") {
      g.gNonUSQuickBooks = true;
      g.gQBXML2Supported = true;
    } else if (VersionNumber(v) > 1.0) {
      // A version number of 2.1 sets the first flag and leaves the second false; 3.0 sets both.
      float n = qbConn_->qbXMLVersionNumber();
      g.gQBXML2Supported = n >= 2.0f;
      if (g.gQBXML2Supported) g.gQBXML3Supported = n >= 3.0f;
    } else if (!g.gCommandLineMode) {
      ui.MsgBox(msg::UpgradeQuickBooks(g.gAppTitle), mb::kExclamation, g.gAppTitle);
    }
    EndConnectStep(true, forPopulate);
    return 0;
  }
}

// The result is 1 on every path, so the caller learns only from again whether to try once more.
// Scheduled and command-line runs return before the switch, and so open none of its message boxes.
int MainOperations::ConnectFailed(int number, const std::string& description, bool forPopulate, bool& again) {
  auto& g = G();
  auto& ui = OpsUi();
  if (mScheduledRun || g.gCommandLineMode) {
    // QuickBooks' own words, then what they mean for this run.
    std::string advice = CompanyFileAdvice(number);
    std::string text = advice.empty() ? description : description + " " + advice;
    modMistrel::WriteErrorLog(text, number, msg::kConnectErrorSource);
    ui.TellLogged(text, std::string(msg::kConnectErrorSource));
    return 1;
  }
  bool retryShown = false;
  // These codes have the top bit set and are negative as int: 0x8004041C arrives as -2147220452.
  // The cast makes them match the unsigned case labels.
  switch (static_cast<std::uint32_t>(number)) {
    case 0x8004041Cu:
      if (isProxyServerInstalled && isProxyServerInstalled()) {
        ShowRetry();
        retryShown = true;
      }
      break;
    case 0x8004041Fu:
      ui.MsgBox(msg::NeedsAnotherProduct(g.gAppTitle), mb::kCritical);
      break;
    case 0x80040414u:
    case 0x80040422u:
      ui.MsgBox(description, mb::kCritical);
      break;
    case 0x80040416u:
    case 0x80040417u:
      ui.MsgBox(forPopulate ? msg::NotRunningPopulate(g.gAppTitle) : msg::NotRunningRefresh(g.gAppTitle),
                mb::kExclamation, std::string(msg::kNotRunningTitle));
      break;
    case 0x80040418u:
    case 0x8004041Du:
      ui.MsgBox(msg::PermissionSteps(description, number, g.gCompanyPath), mb::kExclamation);
      break;
    case 0x8004040Au:
      if (ui.MsgBox(msg::OtherModeQuestion(description, g.gCompanyPath), mb::kYesNo | mb::kExclamation) ==
          MsgResult::Yes) {
        // A new attempt on the file open in QuickBooks, not counted.
        g.gCompanyPath.clear();
        // Takes back the loop's own increment: a count of 2 drops to 1, and the next pass makes it
        // 2 again.
        --gConnectAttempts;
        again = true;
        return 1;
      }
      break;
    case 0x8004041Au:
    case 0x80040420u:
      ui.MsgBox(description, mb::kOkOnly);
      break;
    case 0x80040408u:
      ui.MsgBox(g.gCompanyPath.empty() ? std::string(msg::kQuickBooksMustBeOpen) : description, mb::kOkOnly);
      break;
    case 91u:
      ui.MsgBox(std::string(msg::kNotInstalled), mb::kCritical, std::string(msg::kNotInstalledTitle));
      break;
    default: {
      std::string advice = CompanyFileAdvice(number);
      if (advice.empty()) {
        modMistrel::HandleError(description, number, "Error");
        break;
      }
      // A company file to choose again is the user's to mend, no fault to
      // report to the maker: the box opens with why and what to choose,
      // QuickBooks' own words under them, and the log keeps the same; the
      // run's rows say they failed, and why.
      const std::string text = advice + std::string(msg::kCrLf) + std::string(msg::kCrLf) + description;
      ui.MsgBox(text, mb::kCritical);
      modMistrel::WriteErrorLog(text, number, "Error");
      if (running_) MarkAskedRows(msg::kError, advice);
      break;
    }
  }
  // EndConnectStep ends in CancelRetry, which would close the retry window just opened. With the
  // window up only the company path is taken over.
  if (!retryShown) EndConnectStep(false, forPopulate);
  else if (qbConn_) mCompanyPath = qbConn_->CompanyPath();
  return 1;
}

// An empty result means there is no advice for this code, and both uses in ConnectFailed test for
// that. The switch there handles 0x80040416 itself, so the advice for that code reaches only
// scheduled and command-line runs.
std::string MainOperations::CompanyFileAdvice(int number) const {
  const std::string& path = G().gCompanyPath;
  switch (static_cast<std::uint32_t>(number)) {
    case 0x80040416u:
      return path.empty() ? msg::NoCompanyFile() : std::string();
    case 0x80040403u: {
      std::error_code ec;
      // The error_code form of exists doesn't throw; a path that can't be examined counts as not
      // there.
      return msg::CompanyFileUnreadable(path, !path.empty() && fs::exists(path, ec));
    }
    default:
      return {};
  }
}

// The path is read before a populate's session is closed, and mCompanyRead stays true after the
// close. CopyCompanyTable needs both to use the record already read without opening a session.
void MainOperations::EndConnectStep(bool connected, bool forPopulate) {
  if (qbConn_) mCompanyPath = qbConn_->CompanyPath();
  mCompanyRead = connected && qbConn_;
  // Populate's loaders open sessions of their own.
  if (forPopulate && connected && qbConn_) qbConn_->CloseConnection();
  CancelRetry();
}

// When a wait is already armed, the window isn't opened a second time, but its clock and countdown
// start over.
void MainOperations::ShowRetry() {
  auto& ui = OpsUi();
  if (gConnectAttempts == 0) gConnectAttempts = 1;
  // Each showing waits the full time it shows, counted from now.
  retryShownAt_ = platform::Clock::Now();
  if (!retryArmed_) ui.ShowRetryWindow(gConnectAttempts);
  retryArmed_ = true;
  ui.SetRetryCountdown(msg::RetryExpired(0));
}

// Does nothing unless a wait is armed. Until kRetryWait has passed each call only updates the
// countdown, in whole seconds rounded down, so 2.9 seconds elapsed count as 2. After that it
// repeats the last operation, a refresh or a populate.
void MainOperations::RetryTick() {
  if (!retryArmed_) return;
  auto elapsed = platform::Clock::Now() - retryShownAt_;
  if (elapsed < kRetryWait) {
    OpsUi().SetRetryCountdown(
        msg::RetryExpired(int(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())));
    return;
  }
  // Disarmed before the operation starts: if that arms a new wait, ShowRetry must find the flag
  // down to open its window, and clearing it afterwards would stop the new countdown.
  retryArmed_ = false;
  ++gConnectAttempts;
  OpsUi().HideRetryWindow();
  if (gLastOpIsRefresh)
    Refresh();
  else
    Populate();
}

void MainOperations::CancelRetry() {
  if (!retryArmed_) return;
  retryArmed_ = false;
  OpsUi().HideRetryWindow();
}

// False comes back only when the user cancels at the alert. A size that can't be read is told in a
// box, and the run goes on.
bool MainOperations::CheckDataFileSize() {
  auto& ui = OpsUi();
  try {
    std::error_code ec;
    auto bytes = fs::file_size(mCompanyPath, ec);
    if (ec) platform::Raise(53, "CheckDataFileSize", "File not found: " + mCompanyPath);
    float kb = float(bytes) / 1024.0f;
    float mbytes = kb / 1024.0f;
    // Rounded to two decimals before the comparison, so the limit is tested against the figure the
    // user sees: 157,286,400 bytes are 153,600 KB or 150 MB, and 150.004 MB counts as 150.00.
    float shown = float(platform::ParseDouble(platform::FormatFixed(mbytes, 2)).value_or(0));
    fileSizeAlertCancelled_ = false;
    if (shown > float(SettingsModel::kFileSizeAlertMegabytes)) {
      std::string stored = modRegistry::GetSetting("ALERTFILESIZE");
      // No stored choice counts as SHOW. With other values the alert is skipped and the cancel
      // flag stays false from above.
      if (stored.empty() || stored == "SHOW") {
        AlertResult a = ui.ShowFileSizeAlert(msg::FileSizeAlert(platform::DoubleToText(double(shown), 7)));
        const std::string key(modRegistry::kSettingsKey);
        if (stored.empty()) modRegistry::CreateRegKey(key);
        // The tick is stored whichever button was pressed, Cancel included, and the settings model
        // is brought into line with it.
        modRegistry::SetRegValue(Variant(std::string(a.dontShowAgain ? "DONTSHOW" : "SHOW")), modRegistry::kRegSz,
                                 key, "ALERTFILESIZE");
        settings_.chkFileSizeAlert = !a.dontShowAgain;
        fileSizeAlertCancelled_ = a.answer == AlertAnswer::Cancel;
      }
      if (fileSizeAlertCancelled_) {
        CloseQBConnection();
        return false;
      }
    }
  } catch (const ComponentError& e) {
    ui.MsgBox(e.Description, mb::kCritical);
  }
  return true;
}

// Closes the session but keeps the pointer, so later steps can still find qbConn_ set.
void MainOperations::CloseQBConnection() {
  if (!qbConn_) return;
  try {
    qbConn_->CloseConnection();
  } catch (...) {
    // the connection is let go whatever it answers: the run has ended
  }
}

}  // namespace dunmere_rt
