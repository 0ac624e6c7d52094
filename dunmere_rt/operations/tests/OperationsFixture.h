#pragma once
// A main program without a window: the grid, the settings and the operations
// over a scripted user, a generated company file open in the simulated
// QuickBooks and a real Access-kind sync database made by the operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/modGeneralInfo.h"
#include "dunmere_rt/database/modDB.h"
#include "dunmere_rt/operations/MainOperations.h"
#include "dunmere_rt/operations/OperationsUi.h"
#include "dunmere_rt/operations/TableGridModel.h"
#include "dunmere_rt/settings/SettingsModel.h"
#include "platform/ado/Ado.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"
#include "platform/xml/Xml.h"

namespace dunmere_rt::testing {

// Another program changing the company file while the sync database waits.
inline void SendToCompany(const std::string& company, const std::string& requests,
                          const std::string& version = "13.0") {
  auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
      "QBXMLRP2.RequestProcessor");
  rp->OpenConnection("", "other user");
  auto ticket = rp->BeginSession(company, platform::qbxmlrp::FileOpenMode::DontCare);
  std::string text = "<?xml version=\"1.0\"?><?qbxml version=\"" + version +
                     "\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                     requests + "</QBXMLMsgsRq></QBXML>";
  pugi::xml_document doc;
  platform::xml::Parse(doc, rp->ProcessRequest(ticket, text));
  for (auto rs : doc.document_element().first_child().children())
    EXPECT_EQ(std::string(rs.attribute("statusCode").value()), "0") << rs.attribute("statusMessage").value();
  rp->EndSession(ticket);
  rp->CloseConnection();
}

// A small generated company, open in the simulated QuickBooks, on a fixed clock.
inline std::string OpenTestCompany(const QbSim::HostInfo& host = {}) {
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  std::string company = (platform::testing::TestDir() / "co.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 10;
  QbSim::Generate(company, host, o);
  ::setenv("QBSIM_COMPANY", company.c_str(), 1);
  return company;
}

class OperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    company_ = OpenTestCompany(host_);
    ui_ = std::make_shared<ScriptedUi>();
    G().ui = ui_;
    G().gIsAccess = true;
    modDB::LoadTableCatalog();
    ops_ = std::make_unique<MainOperations>(grid_, settings_);
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
  }
  void TearDown() override {
    ops_.reset();
    ::unsetenv("QBSIM_COMPANY");
  }

  void CreateDatabase() { ASSERT_EQ(ops_->CreateAndOpenAccess(db_, false), 0); }

  // The fixture's company file made anew by the simulator's generator at
  // `scale`, in place of the one SetUp opened.
  void GenerateCompany(int scale) {
    QbSim::GenerateOptions o;
    o.scale = scale;
    std::filesystem::remove(company_);
    QbSim::Generate(company_, host_, o);
  }

  std::shared_ptr<platform::ado::Connection> Db() {
    auto c = platform::ado::Connection::Create();
    c->Open(modGeneralInfo::GetAccessConnectString(db_));
    return c;
  }
  long Count(const std::string& table, const std::string& where = {}) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("select count(*) from " + table + (where.empty() ? "" : " where " + where), Db());
    return long(rs->Fields().Item(0L).Value().ToLong());
  }
  // The first ID (`idTag`, "ListID" or "TxnID") of a record type in the company file.
  std::string FirstId(const std::string& type, const std::string& idTag) {
    std::string dump = QbSim::Dump(company_, type);
    auto at = dump.find("<" + idTag + ">") + idTag.size() + 2;
    return dump.substr(at, dump.find('<', at) - at);
  }
  std::string Status(const std::string& table) const {
    int r = grid_.FindRow(table);
    return r ? grid_.Row(r).status : "(no row)";
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    for (auto& m : ui_->boxes.shown) out.push_back(m.text);
    return out;
  }

  QbSim::HostInfo host_;
  std::string company_, db_;
  std::shared_ptr<ScriptedUi> ui_;
  TableGridModel grid_;
  SettingsModel settings_;
  std::unique_ptr<MainOperations> ops_;
};

// The built program run against the fixture's company and database: the
// program runs on the real clock, so the fixture does too.
class ProgramRunTest : public OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    platform::Clock::UseReal();
  }
};

}  // namespace dunmere_rt::testing
