// The writer on a live MariaDB server through the session's connection
// ("ADOCON"): one case of each mode. Skipped when KELVARO_TEST_MYSQL is unset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/LogFile.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "Pavimo60/session/SessionState.h"
#include "platform/ado/ConnectionString.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/Text.h"

extern "C" void KelvaroRegisterTestClasses() {
  QbSim::RegisterClasses(platform::ClassFactory::Instance());
  Pavimo60::RegisterClasses(platform::ClassFactory::Instance());
}

namespace Pavimo60 {
namespace {

using namespace writertest;
using platform::ado::Connection;
using platform::ado::DatabaseKind;

const char* kInvoices = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0">
<InvoiceRet><TxnID>100-1</TxnID><RefNumber>1001</RefNumber><TxnDate>2024-03-10</TxnDate>
<CustomerRef><ListID>C1</ListID><FullName>Ann: Job 1</FullName></CustomerRef><Subtotal>20.00</Subtotal>
<InvoiceLineRet><TxnLineID>L1</TxnLineID><Desc>Work</Desc><Amount>20.00</Amount></InvoiceLineRet></InvoiceRet>
<InvoiceRet><TxnID>100-2</TxnID><RefNumber>1002</RefNumber>
<InvoiceLineRet><TxnLineID>L2</TxnLineID><Desc>More &#x3b1;</Desc><Amount>7.00</Amount></InvoiceLineRet></InvoiceRet>
</InvoiceQueryRs></QBXMLMsgsRs></QBXML>)";

class WriterServer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* s = std::getenv("KELVARO_TEST_MYSQL");
    if (!s || !*s) GTEST_SKIP() << "KELVARO_TEST_MYSQL is not set: no MariaDB server for this run";
    base_ = s;
    auto target = platform::ado::ParseTarget(base_);
    db_ = "kelvaro_writer_" + platform::IntToText(getpid());
    admin_ = Connection::Create();
    admin_->Open(base_);
    admin_->Execute("DROP DATABASE IF EXISTS " + admin_->QuoteIdentifier(db_));
    admin_->Execute("CREATE DATABASE " + admin_->QuoteIdentifier(db_) + " CHARACTER SET utf8mb4");
    conn_ = Connection::Create();
    conn_->SetCommandTimeout(60);
    conn_->Open("DRIVER={MySQL ODBC 5.1 Driver}; SERVER=" + target.server + "; DATABASE=" + db_ +
                "; UID=" + target.user + ";PWD=" + target.password + "; PORT=" + target.port + "; OPTION=3;");
    CreateSyncTables(*conn_, QbxmlTemplates::TemplateEdition::US,
                     {"invoice", "invoicelinedetail", "invoicelinegroupdetail", "linkedtxndetail", "dataextdetail"});
    EnsureLibraryStarted();
    auto& st = SessionState::Current();
    st.adoConnection = conn_;
    st.SessionQBXMLVersionNumber = platform::Currency::FromRaw(20000);  // no sweep: no QuickBooks here
  }
  void TearDown() override {
    if (admin_) admin_->Execute("DROP DATABASE IF EXISTS " + admin_->QuoteIdentifier(db_));
  }
  void Write(voEnumDatabaseMode mode, const std::string& xml) {
    SessionState::Current().DatabaseMode = mode;
    Response r(xml);
    std::string path = "ADOCON", table = "Invoice";
    platform::OleDate when(45000.25);
    modAccess::GenMakeDBRecs(r.First(), path, table, when);
  }
  std::string base_, db_;
  std::shared_ptr<Connection> admin_, conn_;
};

TEST_F(WriterServer, OverwriteAppendAndUpdate) {
  Write(voDatabaseModeOverwrite, kInvoices);
  EXPECT_EQ(Rows(*conn_, "SELECT TxnID, CustomerRef_FullName FROM invoice ORDER BY TxnID"),
            (std::vector<std::vector<std::string>>{{"100-1", "Ann: Job 1"}, {"100-2", "<null>"}}));
  EXPECT_EQ(Rows(*conn_, "SELECT IDKEY, Description FROM invoicelinedetail ORDER BY TxnLineID"),
            (std::vector<std::vector<std::string>>{{"100-1", "Work"}, {"100-2", "More \xCE\xB1"}}));
  EXPECT_EQ(Scalar(*conn_, "SELECT count(*) FROM history WHERE TableName = 'invoice'"), "1");

  Write(voDatabaseModeAppend, kInvoices);
  EXPECT_EQ(Count(*conn_, "invoice"), 4);
  EXPECT_EQ(Count(*conn_, "invoicelinedetail"), 2);

  Write(voDatabaseModeOverwrite, kInvoices);
  Write(voDatabaseModeUpdate, R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0">
<InvoiceRet><TxnID>100-2</TxnID><RefNumber>1002-B</RefNumber></InvoiceRet></InvoiceQueryRs></QBXMLMsgsRs></QBXML>)");
  EXPECT_FALSE(modAccess::LastTableWasEmpty());
  EXPECT_EQ(Rows(*conn_, "SELECT TxnID, RefNumber FROM invoice ORDER BY TxnID"),
            (std::vector<std::vector<std::string>>{{"100-1", "1001"}, {"100-2", "1002-B"}}));
  EXPECT_EQ(Rows(*conn_, "SELECT IDKEY FROM invoicelinedetail"), (std::vector<std::vector<std::string>>{{"100-1"}}));
  // The session's connection is still the caller's.
  EXPECT_EQ(SessionState::Current().adoConnection, conn_);
}

// A server compares keys by its collation, trailing blanks ignored: a row it
// takes for a record's own goes with the record's old rows though its key
// is not spelled the same, while another table's row stays (records enough
// that the writer reads which keys the table kept).
TEST_F(WriterServer, AnOverwriteDeletesTheRowsTheServerTakesForARecordsOwn) {
  conn_->Execute("INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('100-2 ', 'stale', 'SalesOrder')");
  conn_->Execute("INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('700-1', 'kept', 'Bill')");
  std::string answer = "<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\">";
  for (int i = 1; i <= 40; ++i) answer += "<InvoiceRet><TxnID>100-" + platform::IntToText(i) + "</TxnID></InvoiceRet>";
  Write(voDatabaseModeOverwrite, answer + "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>");
  EXPECT_EQ(Count(*conn_, "invoice"), 40);
  EXPECT_EQ(Rows(*conn_, "SELECT IDKEY, TxnID FROM linkedtxndetail ORDER BY IDKEY"),
            (std::vector<std::vector<std::string>>{{"700-1", "kept"}}));
}

// In a table load the writer goes on to the next block while the server
// still takes a call's rows: a row the server refuses fails the load all
// the same, its error is logged, and nothing of the load is kept.
TEST_F(WriterServer, ARowTheServerRefusesInALoadFailsItAndIsLogged) {
  conn_->Execute("CREATE UNIQUE INDEX lineOnce ON invoicelinedetail (TxnLineID)");
  std::string again = platform::ReplaceAll(platform::ReplaceAll(kInvoices, "100-1", "200-1"), "100-2", "200-2");
  bool failed = false;
  try {
    modAccess::BeginTableLoad(conn_, "invoice");
    Write(voDatabaseModeOverwrite, kInvoices);
    Write(voDatabaseModeAppend, again);  // the same line IDs again
    modAccess::EndTableLoad(true);
  } catch (const platform::ComponentError& e) {
    failed = true;
    EXPECT_NE(e.Description.find("Duplicate entry"), std::string::npos) << e.Description;
    modAccess::EndTableLoad(false);
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(Count(*conn_, "invoice"), 0) << "the load is rolled back";
  EXPECT_EQ(Count(*conn_, "invoicelinedetail"), 0);
  ASSERT_TRUE(SessionState::Current().DBLog);
  std::ifstream in(platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/"));
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("Duplicate entry 'L"), std::string::npos) << log.str();
}

// A caller may hold a transaction of its own on the connection it lends the
// writer, so the writer's is nested in it: a row the server refuses still
// fails the call, or the table load, that sent it, and is logged there, not
// first at the caller's commit after the writer has said all went well; also
// where no history row is written after the rows (a resynchronisation).
TEST_F(WriterServer, ARowTheServerRefusesInsideTheCallersTransactionFailsTheCallThatSentIt) {
  conn_->Execute("CREATE UNIQUE INDEX lineOnce ON invoicelinedetail (TxnLineID)");
  const std::string twice = platform::ReplaceAll(kInvoices, "<TxnLineID>L2<", "<TxnLineID>L1<");
  const struct {
    voEnumDatabaseMode mode;
    bool load;
  } cases[] = {{voDatabaseModeOverwrite, false},
               {voDatabaseModeOverwrite, true},
               {voDatabaseModeResync, false},
               {voDatabaseModeResync, true}};
  for (const auto& [mode, load] : cases) {
    SCOPED_TRACE("mode " + platform::IntToText(mode) + (load ? ", in a table load" : ", one call"));
    ASSERT_TRUE(SessionState::Current().DBLog);
    const std::string logPath = platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/");
    std::error_code ec;
    Write(voDatabaseModeOverwrite, kInvoices);  // a table a refresh brings up to date
    const auto logged = std::filesystem::exists(logPath) ? std::filesystem::file_size(logPath, ec) : 0;
    conn_->BeginTrans();
    bool failed = false;
    try {
      if (load) modAccess::BeginTableLoad(conn_, "invoice");
      Write(mode, twice);
      if (load) modAccess::EndTableLoad(true);
    } catch (const platform::ComponentError& e) {
      failed = true;
      EXPECT_NE(e.Description.find("Duplicate entry"), std::string::npos) << e.Description;
      if (load) modAccess::EndTableLoad(false);
    }
    EXPECT_TRUE(failed);
    std::ifstream in(logPath);
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("Duplicate entry 'L1'", std::size_t(logged)), std::string::npos) << log.str();
    if (conn_->InTransaction()) conn_->RollbackTrans();
    EXPECT_EQ(Count(*conn_, "invoicelinedetail"), 2) << "the lines as they were";
  }
}

}  // namespace
}  // namespace Pavimo60
