#pragma once
// What the populate and refresh tests share: a sync database of the Access
// kind opened on a company of the simulated QuickBooks, a record of every
// request the session sends (the real processor answers them), a second
// session that changes the company the way another QuickBooks user would, and
// small readers of the database's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PavimoDB60/LibraryState.h"
#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/tests/TestSupport.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/ado/Ado.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"
#include "platform/testing/RecordingProcessor.h"
#include "platform/xml/Xml.h"

namespace PavimoDB60::testing {

namespace qbxmlrp = platform::qbxmlrp;

using platform::testing::RecordingProcessor;

// A session of its own on the company file: another user changing the books.
class OtherUser {
 public:
  explicit OtherUser(const std::string& company) {
    rp_ = platform::ClassFactory::Instance().CreateAs<qbxmlrp::RequestProcessor>("QBXMLRP2.RequestProcessor");
    rp_->OpenConnection("", "other user");
    ticket_ = rp_->BeginSession(company, qbxmlrp::FileOpenMode::DontCare);
  }
  ~OtherUser() {
    try {
      rp_->EndSession(ticket_);
      rp_->CloseConnection();
    } catch (...) {
    }
  }
  // Sends the requests in one message; fails the test on any error status.
  pugi::xml_document Send(const std::string& requests) {
    std::string text = "<?xml version=\"1.0\"?><?qbxml version=\"2.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" +
                       requests + "</QBXMLMsgsRq></QBXML>";
    pugi::xml_document doc;
    platform::xml::Parse(doc, rp_->ProcessRequest(ticket_, text));
    for (auto rs : doc.document_element().first_child().children()) {
      std::string code = rs.attribute("statusCode").value();
      EXPECT_TRUE(code == "0" || code == "1") << rs.name() << " " << code << " " << rs.attribute("statusMessage").value();
    }
    return doc;
  }
  // The value of `element` in every record of the first answer.
  std::vector<std::string> Values(const std::string& request, const std::string& element) {
    auto doc = Send(request);
    std::vector<std::string> out;
    for (auto ret : doc.document_element().first_child().first_child().children())
      out.push_back(ret.child(element.c_str()).text().get());
    return out;
  }

 private:
  std::shared_ptr<qbxmlrp::RequestProcessor> rp_;
  std::string ticket_;
};

class LoadTest : public FixedClockTest {
 protected:
  void UseCompany(const std::string& company) { company_ = company; }

  // A new sync database opened by a new database object (connected, session
  // open, requests recorded from here on).
  std::shared_ptr<PvDatabase> OpenDatabase(const std::string& fileName = "sync.mdb") {
    auto db = PvDatabase::Create();
    db->Connect("tests", company_);
    std::string path = (platform::testing::TestDir() / fileName).string();
    EXPECT_EQ(db->CreateDataBase2(path, "", Access2000), 0);
    db->OpenDatabase(path);
    ConnectQuickBooks();
    return db;
  }
  // The same on a server: `name` is made on the server of `connectionString`.
  std::shared_ptr<PvDatabase> OpenServerDatabase(const std::string& connectionString, const std::string& name) {
    auto db = PvDatabase::Create();
    db->Connect("tests", company_);
    EXPECT_EQ(db->CreateDataBase2(name, connectionString, MySQL), 0);
    db->OpenDatabase(connectionString + ";DATABASE=" + name);
    ConnectQuickBooks();
    return db;
  }
  void ConnectQuickBooks() {
    auto qb = ThreadQBConnection();
    if (qb->CompanyPath().empty()) {
      qb->ConnectForDB("", "tests", Pavimo60::qbEnumFileOpenMode::DontCare, company_);
      auto& s = Pavimo60::SessionState::Current();
      recorder_ = std::make_shared<RecordingProcessor>(s.RequestProcessor);
      s.RequestProcessor = recorder_;
    }
    recorder_->requests.clear();
  }

  // The recorded requests that hold a `name` element ("InvoiceQueryRq").
  std::vector<std::string> Sent(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& r : recorder_->requests)
      if (r.find("<" + name) != std::string::npos) out.push_back(r);
    return out;
  }

  // The database object's own connection (an Access file or a server).
  static std::shared_ptr<platform::ado::Connection> Open(const std::shared_ptr<PvDatabase>& db) {
    return db->DbConnection();
  }
  static long Rows(const std::shared_ptr<PvDatabase>& db, const std::string& table, const std::string& where = {}) {
    auto c = Open(db);
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT count(*) FROM " + c->QuoteIdentifier(table) + (where.empty() ? "" : " WHERE " + where), c);
    return rs->Fields().Item(0L).Value().ToLong();
  }
  // Every row of a table as text, sorted; the columns in `skip` left out.
  static std::vector<std::string> RowTexts(const std::shared_ptr<PvDatabase>& db, const std::string& table) {
    auto c = Open(db);
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT * FROM " + c->QuoteIdentifier(table), c);
    std::vector<std::string> out;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string line;
      for (long i = 0; i < rs->Fields().Count(); ++i) {
        auto& f = rs->Fields().Item(i);
        line += f.Name() + "=" + (f.Value().IsNull() ? std::string("NULL") : f.Value().ToString()) + "|";
      }
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The history row of a table for the session's company file.
  static std::optional<platform::OleDate> History(const std::shared_ptr<PvDatabase>& db, const std::string& table) {
    auto c = Open(db);
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT ModifiedDate FROM history WHERE TableName = ?", c, platform::ado::adOpenForwardOnly,
             platform::ado::adLockReadOnly, -1, {platform::Variant(table)});
    if (rs->Eof()) return std::nullopt;
    return rs->Fields().Item(0L).Value().ToDate();
  }

  std::string company_;
  std::shared_ptr<RecordingProcessor> recorder_;
};

// Adds `n` classes named Class 1 .. Class n (one message).
inline void AddClasses(OtherUser& user, int n, int first = 1) {
  std::string rq;
  for (int i = first; i < first + n; ++i)
    rq += "<ClassAddRq><ClassAdd><Name>Class " + platform::IntToText(i) + "</Name></ClassAdd></ClassAddRq>";
  user.Send(rq);
}

}  // namespace PavimoDB60::testing
