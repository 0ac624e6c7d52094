// The Company table: a copy of the company's own record in the sync database.
#include "dunmere_rt/operations/MainOperations.h"

#include <filesystem>
#include <fstream>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/QBTable.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/dbwriter/RunContents.h"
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

bool MainOperations::CopyCompanyTable(std::shared_ptr<platform::ado::Connection>& connection) {
  auto& g = G();
  std::shared_ptr<platform::ado::Connection> c;
  bool openedSession = false;
  std::shared_ptr<Pavimo60::QBConnection> session;
  try {
    if (!g.gIsAccess) {
      LoadSqlConn();
      // The run's connection when it is to this server and holds no work
      // of its own in a transaction that the copy's commit would end.
      if (connection && connection->ConnectionString() == mConnection &&
          connection->State() == platform::ado::adStateOpen && !connection->InTransaction())
        c = connection;
      connection.reset();
      if (mConnection.empty()) return false;
      if (!c) c = OpenConnection(mConnection);
    } else {
      if (g.gDatabasePath.empty()) return false;
      if (!connection || connection->ConnectionString().empty())
        c = OpenConnection(modGeneralInfo::GetAccessConnectString(g.gDatabasePath));
      else
        c = connection;
      dbaccess::EnsureOpen(c);
    }
    connection = c;
    // The company record of the company file in use now. The operation's
    // connection step has just read it, also when it ended its session again
    // (a populate's): the copy takes that record, and opens a session of its
    // own only when no connection step has read one.
    session = Pavimo60::PavimoGlobals::QBConnection();
    std::string companyPath = session->CompanyPath();
    if (companyPath.empty() && mCompanyRead && !mCompanyPath.empty()) {
      companyPath = mCompanyPath;
    } else if (companyPath.empty()) {
      session->Connect("", kAppName, platform::qbxmlrp::FileOpenMode::DontCare, g.gCompanyPath);
      openedSession = true;
      companyPath = session->CompanyPath();
    }
    auto company = session->Company();
    if (!company) platform::Raise(91, "CopyCompanyTable", "QuickBooks gave no company record.");
    const std::string table = modDB::QuoteTableName("company");
    std::int16_t max = 19;
    const std::string prefix = modDB::AbbreviateName("CompanyAddressForCustomer", max);

    // One transaction: the old row goes only when the new one is stored.
    c->BeginTrans();
    try {
      c->Execute("delete from " + table);
      auto rs = dbaccess::OpenForWriting("select * from " + table, c);
      rs->AddNew();
      SetText(*rs, "CompanyName", company->Name());
      SetText(*rs, "LegalCompanyName", company->LegalName());
      SetAddress(*rs, "Address", company->Address());
      SetAddress(*rs, "LegalAddress", company->LegalAddress());
      SetAddress(*rs, prefix, company->AddressForCustomers());
      SetText(*rs, "CompanyWebSite", company->WebSite());
      SetText(*rs, "Email", company->Email());
      SetText(*rs, "CompanyEmailForCustomer", company->EmailForCustomers());
      SetText(*rs, "Fax", company->Fax());
      SetText(*rs, "Phone", company->Phone());
      SetText(*rs, "EIN", company->EIN());
      SetText(*rs, "CompanyType", company->CompanyType());
      SetText(*rs, "FirstMonthFiscalYear", company->FirstMonthFiscalYear());
      SetText(*rs, "FirstMonthIncomeTaxYear", company->FirstMonthIncomeTaxYear());
      rs->Update();
      rs->Close();
      auto h = dbaccess::OpenForWriting(
          "Select * from " + modDB::QuoteTableName("history") + " where tablename=?", c, {Variant("company")});
      if (h->Eof() || h->Bof()) {
        h->AddNew();
        SetText(*h, "TableName", "company");
      }
      SetText(*h, "QBWFile", companyPath);
      (*h)["ModifiedDate"].SetValue(Variant(platform::Clock::NowDate()));
      h->Update();
      h->Close();
      // Written beside the writer: the run hears of it as of the writer's
      // rows, the history row with the commit that stores it.
      Pavimo60::NoteRunWrote(*c, "company", "company");
      c->CommitTrans();
    } catch (...) {
      try {
        c->RollbackTrans();
      } catch (...) {
        // the copy's own failure is the one the caller sees
      }
      throw;
    }
    if (openedSession) session->CloseConnection();
    return true;
  } catch (const ComponentError& e) {
    if (openedSession) {
      try {
        session->CloseConnection();
      } catch (...) {
        // the copy's failure, noted below, is the one told
      }
    }
    NoteTableFailure(e.Description);
    modMistrel::HandleError(msg::CompanyCopyFailed(e.Description), e.Number, msg::kCompanyCopySource);
    return false;
  }
}

}  // namespace dunmere_rt
