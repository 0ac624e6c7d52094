// The database writer against real SQLite sync databases made from the
// templates: overwrite, append and update of customers, invoices, mixed items,
// entities and custom-field definitions, with rows, detail rows, index rows and
// history rows checked; progress and cancel; the refusals that keep a table as
// it was.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "Pavimo60/dbwriter/RunContents.h"
#include "Pavimo60/dbwriter/tests/WriterFixture.h"

namespace Pavimo60 {
namespace {

using namespace writertest;
using platform::OleDate;


TEST_F(WriterTest, CustomerRowsAddressesReferencesCustomFieldsAndMaskedCard) {
  OleDate when;  // zero: the writer stamps the time of the call
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1700000000));
  when = Write(kCustomers, "Customer", OleDate());
  EXPECT_EQ(when, platform::Clock::NowDate());
  auto db = Db();
  auto rows = Rows(*db,
                   "SELECT ListID, BillAddress_Addr1, BillAddress_City, SalesTaxCodeRef_ListID, "
                   "SalesTaxCodeRef_FullName, CreditCardNumber, ExpirationMonth, CustomField1, CustomField2, "
                   "ParentRef_ListID, ParentRef_FullName, FullName FROM customer ORDER BY ListID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"80000001-1", "134 Stonemill Road", "Storrs", "20000-1", "Non",
                                               "xxxxxxxxxxxx1111", "12", "North", "<null>", "<null>", "<null>",
                                               "Palmer"}));
  // A job's FullName keeps its blanks; a reference without FullName writes its ListID alone;
  // Rating is the customers' second custom field.
  EXPECT_EQ(rows[1][7], "<null>");
  EXPECT_EQ(rows[1][8], "A");
  EXPECT_EQ(rows[1][9], "80000001-1");
  EXPECT_EQ(rows[1][10], "<null>");
  EXPECT_EQ(rows[1][11], "Palmer Group: Job 1");
  EXPECT_EQ(Count(*db, "dataextdetail"), 0);
  EXPECT_NE(History("customer"), "<none>");
  // The full card number is nowhere: not in the database, not in the log.
  std::ifstream log(platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/"));
  std::stringstream ss;
  ss << log.rdbuf();
  EXPECT_EQ(ss.str().find("4111111111111111"), std::string::npos);
}

TEST_F(WriterTest, InvoiceLinesGroupsAndLinkedTxnsReplaceTheirRowsOnRewrite) {
  for (int pass = 0; pass < 2; ++pass) {
    Write(kInvoices, "Invoice");
    auto db = Db();
    EXPECT_EQ(Count(*db, "invoice"), 2);
    EXPECT_EQ(Rows(*db, "SELECT IDKEY, GroupIDKEY, ItemRef_FullName, CustomField1 FROM invoicelinedetail ORDER BY TxnLineID"),
              (std::vector<std::vector<std::string>>{{"100-1", "G1", "Part A", "<null>"},
                                                     {"100-1", "G1", "Part B", "<null>"},
                                                     {"100-1", "<null>", "Hours", "Red"},
                                                     {"100-2", "<null>", "Hours", "<null>"}}));
    EXPECT_EQ(Rows(*db, "SELECT IDKEY, TxnLineID, ItemGroupRef_FullName FROM invoicelinegroupdetail"),
              (std::vector<std::vector<std::string>>{{"100-1", "G1", "Kit"}}));
    EXPECT_EQ(Rows(*db, "SELECT IDKEY, TxnID, TxnType FROM linkedtxndetail"),
              (std::vector<std::vector<std::string>>{{"100-1", "900-1", "SalesOrder"}}));
    EXPECT_EQ(Scalar(*db, "SELECT DueDate FROM invoice WHERE TxnID='100-1'"), "<null>");
  }
  // Append writes the rows again; each record's own detail rows are replaced, not doubled.
  Mode(voDatabaseModeAppend);
  Write(kInvoices, "Invoice");
  auto db = Db();
  EXPECT_EQ(Count(*db, "invoice"), 4);
  EXPECT_EQ(Count(*db, "invoicelinedetail"), 4);
}

TEST_F(WriterTest, MixedItemsFillTypeTablesIndexRowsAndHistory) {
  Write(kItems, "Items");
  auto db = Db();
  EXPECT_EQ(Rows(*db, "SELECT ListID, FullName, TableName FROM items ORDER BY rowid"),
            (std::vector<std::vector<std::string>>{
                {"S1", "Hours", "itemservice"}, {"V1", "Widget", "iteminventory"}, {"S2", "Design", "itemservice"}}));
  // The service table is emptied once per call, though its records come in two runs.
  EXPECT_EQ(Count(*db, "itemservice"), 2);
  EXPECT_EQ(Count(*db, "iteminventory"), 1);
  EXPECT_EQ(Rows(*db, "SELECT IDKEY, Desc, Price, AccountRef_FullName FROM salesorpurchasedetail"),
            (std::vector<std::vector<std::string>>{{"S1", "Labour", "50.00", "Income"}}));
  for (const char* t : {"items", "itemservice", "iteminventory"}) EXPECT_NE(History(t), "<none>") << t;
}

TEST_F(WriterTest, EntityWritesIndexRowsOnlyAndDataExtDefJoinsAssignments) {
  Write(kEntities, "Entity");
  Write(kDataExtDefs, "DataExtDef");
  auto db = Db();
  EXPECT_EQ(Rows(*db, "SELECT ListID, FullName, TableName FROM entity ORDER BY ListID"),
            (std::vector<std::vector<std::string>>{{"C1", "Ann", "customer"}, {"V9", "Supply Co", "vendor"}}));
  EXPECT_EQ(Count(*db, "customer"), 0);
  for (const char* t : {"entity", "dataextdef"}) EXPECT_NE(History(t), "<none>") << t;
  // The name tables got no rows: their history stays unwritten, so a refresh
  // loads them in full.
  for (const char* t : {"customer", "employee", "othername", "vendor"}) EXPECT_EQ(History(t), "<none>") << t;
  EXPECT_EQ(Scalar(*db, "SELECT AssignToObject FROM dataextdef"), "Customer, Vendor");
}

TEST_F(WriterTest, UpdateReplacesReturnedRecordsAndReportsAnEmptyTable) {
  Mode(voDatabaseModeUpdate);
  Write(kInvoices, "Invoice");
  EXPECT_TRUE(modAccess::LastTableWasEmpty());
  EXPECT_EQ(Count(*Db(), "invoice"), 0);
  EXPECT_EQ(History("invoice"), "<none>");

  Mode(voDatabaseModeOverwrite);
  Write(kInvoices, "Invoice", OleDate(45000));
  Mode(voDatabaseModeUpdate);
  std::string changed = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0">
<InvoiceRet><TxnID>100-1</TxnID><RefNumber>1001-B</RefNumber>
<InvoiceLineRet><TxnLineID>L9</TxnLineID><Amount>1.00</Amount></InvoiceLineRet></InvoiceRet>
</InvoiceQueryRs></QBXMLMsgsRs></QBXML>)";
  Write(changed, "Invoice", OleDate(45001));
  EXPECT_FALSE(modAccess::LastTableWasEmpty());
  auto db = Db();
  EXPECT_EQ(Rows(*db, "SELECT TxnID, RefNumber FROM invoice ORDER BY TxnID"),
            (std::vector<std::vector<std::string>>{{"100-1", "1001-B"}, {"100-2", "1002"}}));
  // The record's old lines, group rows and links went with it.
  EXPECT_EQ(Rows(*db, "SELECT IDKEY, TxnLineID FROM invoicelinedetail ORDER BY TxnLineID"),
            (std::vector<std::vector<std::string>>{{"100-2", "L2"}, {"100-1", "L9"}}));
  EXPECT_EQ(Count(*db, "invoicelinegroupdetail"), 0);
  EXPECT_EQ(Count(*db, "linkedtxndetail"), 0);
  EXPECT_EQ(Rows(*db, "SELECT count(*) FROM history WHERE TableName='invoice'")[0][0], "1");
}

TEST_F(WriterTest, UpdateRefreshesKeylessRecordsAndTheIndexTables) {
  Write(kDataExtDefs, "DataExtDef");
  Write(kItems, "Items");
  Mode(voDatabaseModeUpdate);
  std::string defs = R"(<QBXML><QBXMLMsgsRs><DataExtDefQueryRs statusCode="0">
<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName><AssignToObject>Customer</AssignToObject></DataExtDefRet>
<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Size</DataExtName><AssignToObject>Item</AssignToObject></DataExtDefRet>
</DataExtDefQueryRs></QBXMLMsgsRs></QBXML>)";
  Write(defs, "DataExtDef");
  std::string items = R"(<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode="0">
<ItemInventoryRet><ListID>V1</ListID><Name>Widget2</Name><FullName>Widget2</FullName></ItemInventoryRet>
<ItemServiceRet><ListID>S3</ListID><Name>New</Name><FullName>New</FullName></ItemServiceRet>
</ItemQueryRs></QBXMLMsgsRs></QBXML>)";
  Write(items, "Items");
  auto db = Db();
  EXPECT_EQ(Rows(*db, "SELECT DataExtName, AssignToObject FROM dataextdef ORDER BY DataExtName"),
            (std::vector<std::vector<std::string>>{{"Region", "Customer"}, {"Size", "Item"}}));
  EXPECT_EQ(Rows(*db, "SELECT ListID, FullName, TableName FROM items ORDER BY ListID"),
            (std::vector<std::vector<std::string>>{{"S1", "Hours", "itemservice"},
                                                   {"S2", "Design", "itemservice"},
                                                   {"S3", "New", "itemservice"},
                                                   {"V1", "Widget2", "iteminventory"}}));
  EXPECT_EQ(Scalar(*db, "SELECT FullName FROM iteminventory"), "Widget2");
  EXPECT_EQ(Count(*db, "itemservice"), 3);
}

TEST_F(WriterTest, ProgressEveryTenthRecordAndCancelAtTwentyOne) {
  std::vector<std::pair<int, int>> seen;
  auto c = qb_->RecordProcessed2.Connect([&](std::int32_t& cur, std::int32_t& total, bool& cancel) {
    seen.emplace_back(cur, total);
    if (cur == 21) cancel = true;
  });
  Write(ManyCustomers(30), "Customer");
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 30}, {11, 30}, {21, 30}}));
  EXPECT_TRUE(modAccess::LastCallCancelled());
  EXPECT_EQ(Count(*Db(), "customer"), 20);
  EXPECT_EQ(History("customer"), "<none>");

  // Through DBInterface the count runs on across blocks.
  seen.clear();
  auto dbi = DBInterface::Create();
  Response r(ManyCustomers(25));
  pugi::xml_document doc;
  doc.append_child(pugi::node_declaration);
  doc.append_copy(r.doc.child("QBXML"));
  bool cancelled = true;
  OleDate start(45000);
  c = qb_->RecordProcessed2.Connect([&](std::int32_t& cur, std::int32_t& total, bool&) { seen.emplace_back(cur, total); });
  dbi->SendOutputToDB(doc, path_, "Customer", 500, 200, cancelled, start);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{201, 500}, {211, 500}, {221, 500}}));
}

TEST_F(WriterTest, ErrorStatusLeavesTheTableAsItWas) {
  Write(kInvoices, "Invoice", OleDate(45000));
  std::string before = History("invoice");
  std::string error = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="3120" statusSeverity="Error" statusMessage="Object not found"/></QBXMLMsgsRs></QBXML>)";
  EXPECT_THROW(Write(error, "Invoice", OleDate(45010)), platform::ComponentError);
  auto db = Db();
  EXPECT_EQ(Count(*db, "invoice"), 2);
  EXPECT_EQ(Count(*db, "invoicelinedetail"), 4);
  EXPECT_EQ(History("invoice"), before);
  // A 500 is QuickBooks' warning, yet no whole answer: the table stays too.
  std::string warning = R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="500" statusSeverity="Warn" statusMessage="Some objects not found"/></QBXMLMsgsRs></QBXML>)";
  EXPECT_THROW(Write(warning, "Invoice", OleDate(45010)), platform::ComponentError);
  EXPECT_EQ(Count(*Db(), "invoice"), 2);
  EXPECT_EQ(History("invoice"), before);
  // Status 1 is an empty answer: an overwrite empties the table.
  Write(R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="1" statusSeverity="Info"/></QBXMLMsgsRs></QBXML>)",
        "Invoice");
  EXPECT_EQ(Count(*Db(), "invoice"), 0);
  EXPECT_EQ(Count(*Db(), "invoicelinedetail"), 0);
}

// Every secret element of the one list, in a table's column and in the trace
// of the same answer: the writer keeps a card or identity number by its last
// four digits and a security code or credential not at all; the trace shows
// none of the number.
TEST_F(WriterTest, EverySecretElementIsMaskedInTheTablesAndTheTrace) {
  const std::string number = "123456789";
  // As every caller's answers come, and as a populate's: each text kept in
  // its element.
  for (bool inElements : {false, true}) {
    textsInElements_ = inElements;
    for (const auto& secret : SecretElements()) {
      const std::string name(secret.name);
      SCOPED_TRACE(name + (inElements ? ", texts in their elements" : ""));
      // The customer's Notes column takes an aggregate's texts: every name of
      // the list reaches the writer's rule there, whether or not a table has a
      // column of its own for it.
      std::string xml = "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>S1</ListID>"
                        "<Name>Secret</Name><Notes><" + name + ">" + number + "</" + name +
                        "></Notes></CustomerRet></CustomerQueryRs></QBXMLMsgsRs></QBXML>";
      Write(xml, "Customer");
      std::string stored = Scalar(*Db(), "SELECT Notes FROM customer");
      bool lastFour = secret.kind == SecretKind::CardNumber || secret.kind == SecretKind::IdentityNumber;
      EXPECT_EQ(stored, lastFour ? "xxxxx6789" : "xxxxxxxxx");
      std::string traced = RequestTrace::MaskSecrets(xml);
      EXPECT_EQ(traced.find("12345"), std::string::npos) << traced;
      EXPECT_NE(traced.find("<Name>Secret</Name>"), std::string::npos) << traced;
    }
  }
  textsInElements_ = false;
  // An identity number in its own column, as the employee table has it.
  Write("<QBXML><QBXMLMsgsRs><EmployeeQueryRs statusCode=\"0\"><EmployeeRet><ListID>E1</ListID><Name>Ann</Name>"
        "<SSN>123-45-6789</SSN></EmployeeRet></EmployeeQueryRs></QBXMLMsgsRs></QBXML>",
        "Employee");
  EXPECT_EQ(Scalar(*Db(), "SELECT SSN FROM employee"), "xxx-xx-6789");
  // Names alike in part are no secrets: a card's code match is a plain answer.
  EXPECT_EQ(SecretKindOf("CardSecurityCodeMatch"), SecretKind::None);
  EXPECT_EQ(SecretKindOf("SSNote"), SecretKind::None);
  EXPECT_EQ(SecretKindOf("DBPassword"), SecretKind::Credential);
}

// Each secret as an element of its own, as QuickBooks sends it: masked in a
// column of its name (which the customer table is given here: most of the
// names have a column in no table), in the trace file, and in the log line
// of a value its column refuses (the other-name table's column of the name
// takes dates only, so even the masked text is passed over and logged).
TEST_F(WriterTest, EverySecretElementIsMaskedInItsOwnColumnTheTraceFileAndTheLog) {
  const std::string number = "123456789";
  auto column = [](std::string_view name) { return name == "NiNumber" ? std::string("SIN") : std::string(name); };
  {
    auto db = Db();
    auto has = [&](const std::string& table, const std::string& name) {
      for (const auto& c : db->Columns(table))
        if (platform::IEquals(c.name, name)) return true;
      return false;
    };
    std::set<std::string> added;  // NiNumber and SIN share one column
    for (const auto& secret : SecretElements()) {
      const std::string c = column(secret.name);
      if (!added.insert(c).second) continue;
      if (!has("customer", c)) db->Execute("ALTER TABLE customer ADD COLUMN [" + c + "] VARCHAR(50)");
      ASSERT_FALSE(has("othername", c)) << c;
      db->Execute("ALTER TABLE othername ADD COLUMN [" + c + "] DATETIME");
    }
  }
  const auto trace = platform::testing::TestDir() / "secrets.trace";
  SessionState::Current().DebugLogPath = trace.string();
  for (const auto& secret : SecretElements()) {
    const std::string name(secret.name), c = column(secret.name);
    SCOPED_TRACE(name);
    const std::string element = "<" + name + ">" + number + "</" + name + ">";
    const std::string customer = "<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>S1</ListID>"
                                 "<Name>Secret</Name>" + element + "</CustomerRet></CustomerQueryRs></QBXMLMsgsRs></QBXML>";
    Write(customer, "Customer");
    bool lastFour = secret.kind == SecretKind::CardNumber || secret.kind == SecretKind::IdentityNumber;
    EXPECT_EQ(Scalar(*Db(), "SELECT [" + c + "] FROM customer"), lastFour ? "xxxxx6789" : "xxxxxxxxx");
    // A column made a date fails the table before any value is written, in
    // words that name the column and never what it would have held.
    try {
      Write("<QBXML><QBXMLMsgsRs><OtherNameQueryRs statusCode=\"0\"><OtherNameRet><ListID>O1</ListID>"
            "<Name>Other</Name>" + element + "</OtherNameRet></OtherNameQueryRs></QBXMLMsgsRs></QBXML>",
            "OtherName");
      ADD_FAILURE() << "the othername table was written";
    } catch (const platform::ComponentError& e) {
      EXPECT_EQ(e.Number, modAccess::kErrColumnType);
      EXPECT_NE(e.Description.find(c + " of table othername is DATETIME"), std::string::npos) << e.Description;
      EXPECT_EQ(e.Description.find("6789"), std::string::npos) << e.Description;
    }
    EXPECT_EQ(Scalar(*Db(), "SELECT COUNT(*) FROM othername"), "0");
    RequestTrace::WriteEntry(customer, "");
  }
  SessionState::Current().DebugLogPath.clear();
  auto readAll = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  };
  const std::string traced = readAll(trace), logged = readAll(platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/"));
  EXPECT_EQ(traced.find("12345"), std::string::npos) << traced;
  EXPECT_EQ(logged.find("6789"), std::string::npos);
  for (const auto& secret : SecretElements()) {
    SCOPED_TRACE(std::string(secret.name));
    EXPECT_NE(traced.find("<" + std::string(secret.name) + ">"), std::string::npos);
    EXPECT_NE(logged.find(column(secret.name) + " of table othername is DATETIME"), std::string::npos);
  }
}

TEST_F(WriterTest, FailedCallRollsBackAndLongTextIsCutToTheColumn) {
  Write(kInvoices, "Invoice");
  // A text longer than its column keeps the column's full size.
  std::string name(300, 'n');
  Write("<QBXML><QBXMLMsgsRs><CustomerQueryRs statusCode=\"0\"><CustomerRet><ListID>L</ListID><Name>" + name +
            "</Name><Notes>" + name + "</Notes></CustomerRet></CustomerQueryRs></QBXMLMsgsRs></QBXML>",
        "Customer");
  auto db = Db();
  EXPECT_EQ(Scalar(*db, "SELECT length(Name) FROM customer"), "255");
  EXPECT_EQ(Scalar(*db, "SELECT length(Notes) FROM customer"), "300");
  // A missing file is reported, never created.
  std::string missing = (platform::testing::TestDir() / "none.mdb").string(), t = "Customer";
  Response r(kCustomers);
  OleDate d;
  EXPECT_THROW(modAccess::GenMakeDBRecs(r.First(), missing, t, d), platform::ComponentError);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// Each value goes in as its column's declared type has it (here, as the test
// tables have them: amounts and numbers as such, a yes/no value in a text
// column as its text, dates as dates); a value its column refuses is logged
// and passed over while the rest of the record, its lines included, is written.
TEST_F(WriterTest, ValuesGoInByTheirColumnsTypeAndARefusedOneIsPassedOverAndLogged) {
  Write(R"(<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode="0">
<InvoiceRet><TxnID>T1</TxnID><TimeCreated>2024-03-10T10:11:12-08:00</TimeCreated><TxnNumber>7</TxnNumber>
<TxnDate>2024-03-10</TxnDate><RefNumber>R1</RefNumber><IsPending>false</IsPending><Subtotal>12.34</Subtotal>
<InvoiceLineRet><TxnLineID>L1</TxnLineID><Quantity>2.5</Quantity><Amount>not an amount</Amount><Desc>first</Desc></InvoiceLineRet>
<InvoiceLineRet><TxnLineID>L2</TxnLineID><Quantity>x</Quantity><Amount>-0.01</Amount><Desc>second</Desc></InvoiceLineRet>
<InvoiceLineRet><TxnLineID>L3</TxnLineID><Amount>1e400</Amount><Desc>third</Desc></InvoiceLineRet>
</InvoiceRet></InvoiceQueryRs></QBXMLMsgsRs></QBXML>)",
        "Invoice");
  auto db = Db();
  const std::string types = "typeof(TxnNumber) || ' ' || typeof(IsPending) || ' ' || typeof(Subtotal)";
  EXPECT_EQ(Scalar(*db, "SELECT " + types + " FROM invoice"), "integer text real");
  EXPECT_EQ(Scalar(*db, "SELECT TxnNumber || ' ' || IsPending || ' ' || Subtotal || ' ' || RefNumber FROM invoice"),
            "7 false 12.34 R1");
  EXPECT_EQ(Scalar(*db, "SELECT TimeCreated || ' ' || TxnDate FROM invoice"), "2024-03-10 10:11:12 2024-03-10 00:00:00");
  EXPECT_EQ(Scalar(*db, "SELECT group_concat(TxnLineID || ':' || ifnull(Quantity, '-') || ':' || ifnull(Amount, '-') || ':' || "
                        "typeof(Amount) || ':' || Desc || ':' || IDKEY, ' ') FROM (SELECT * FROM invoicelinedetail ORDER BY TxnLineID)"),
            "L1:2.5:-:null:first:T1 L2:x:-0.01:real:second:T1 L3:-:-:null:third:T1");
  std::ifstream f(platform::ReplaceAll(SessionState::Current().DBLog->LogPath(), "\\", "/"));
  std::stringstream log;
  log << f.rdbuf();
  EXPECT_NE(log.str().find("Amount in table invoicelinedetail not an amount"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("Amount in table invoicelinedetail 1e400"), std::string::npos) << log.str();
}

// A call that fails part-way, its rows still queued, stores none of them:
// the rows queued before the failure went with its rollback, not after it.
TEST_F(WriterTest, ACallThatFailsPartWayLeavesTheTableAsItWasWithNoneOfItsQueuedRows) {
  Write(ManyCustomers(2), "Customer");
  const std::string history = History("customer");
  auto c = qb_->RecordProcessed2.Connect([&](std::int32_t& cur, std::int32_t&, bool&) {
    if (cur == 11) platform::Raise(platform::HResult(0x80040B99u), "test", "the handler failed");
  });
  EXPECT_THROW(Write(ManyCustomers(30), "Customer", OleDate(45001)), platform::ComponentError);
  auto db = Db();
  EXPECT_EQ(Count(*db, "customer"), 2);
  EXPECT_EQ(Scalar(*db, "SELECT group_concat(ListID) FROM customer"), "K1,K2");
  EXPECT_EQ(History("customer"), history);
}

// Whatever stops a call, not only the connection's own errors: an exception
// of another kind from a progress receiver rolls the call back, leaves no
// transaction open on the connection and reaches the caller as it came, and
// the next call writes as if the failed one had never run.
TEST_F(WriterTest, AnyExceptionAPartWayCallMeetsRollsItBackAndReachesTheCaller) {
  struct Case {
    const char* what;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"runtime_error", [] { throw std::runtime_error("the receiver failed"); }},
      {"out_of_range", [] { throw std::out_of_range("no such position"); }},
      {"bad_alloc", [] { throw std::bad_alloc(); }},
  };
  auto own = Db();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mode(voDatabaseModeOverwrite);
    Write(ManyCustomers(2), "Customer");
    const std::string history = History("customer");
    {
      // Through the session's progress event, on the writer's own connection to the file.
      auto handler = qb_->RecordProcessed2.Connect([&](std::int32_t& cur, std::int32_t&, bool&) {
        if (cur == 11) c.raise();
      });
      try {
        Write(ManyCustomers(30), "Customer", OleDate(45001));
        ADD_FAILURE() << "a failed call is no success";
      } catch (const platform::ComponentError&) {
        ADD_FAILURE() << "reached the caller as another error";
      } catch (const std::exception&) {
      }
    }
    EXPECT_EQ(Scalar(*own, "SELECT group_concat(ListID) FROM customer"), "K1,K2");
    EXPECT_EQ(History("customer"), history);
    // The writer is whole again: the next call's rows are stored.
    Write(ManyCustomers(3), "Customer", OleDate(45002));
    EXPECT_EQ(Scalar(*own, "SELECT group_concat(ListID) FROM customer"), "K1,K2,K3");
    // Through a caller's progress receiver, on the caller's own connection.
    Response r(ManyCustomers(30));
    OleDate when(45001.5);
    WriterCall call;
    call.connection = own;
    call.mode = voDatabaseModeOverwrite;
    call.progress = [&](std::int32_t cur, std::int32_t, bool&) {
      if (cur == 11) c.raise();
    };
    EXPECT_ANY_THROW(modAccess::Write(r.First(), "Customer", when, call));
    EXPECT_FALSE(own->InTransaction());
    EXPECT_EQ(Count(*own, "customer"), 3);
  }
}

// One server database has one identity whichever driver string or host
// spelling names it; databases whose names differ only in case are two.
TEST(DatabaseIdentityTest, NamesOneServerDatabaseWhateverSpellsItsHostButKeepsItsCase) {
  const std::string a = DatabaseIdentity("DRIVER={MariaDB Unicode};SERVER=DbHost;PORT=3306;DATABASE=Sync;UID=u;PWD=p");
  EXPECT_EQ(a, DatabaseIdentity("DRIVER={MariaDB Unicode};SERVER=dbhost;PORT=3306;DATABASE=Sync;UID=v;PWD=q"));
  EXPECT_NE(a, DatabaseIdentity("DRIVER={MariaDB Unicode};SERVER=DbHost;PORT=3306;DATABASE=sync;UID=u;PWD=p"));
}

// Inside a run, a call that emptied its tables and then failed gives them
// their rows back: the run counts them as holding rows again, and the next
// call's overwrite empties them once more instead of writing beside them.
TEST_F(WriterTest, InsideARunTheTablesAFailedCallEmptiedAreEmptiedAgainByTheNext) {
  Write(kInvoices, "Invoice");
  DatabaseRun run(path_);
  // Stopped by its progress receiver at the first record: the tables are
  // emptied, no row is written yet.
  Response r(kInvoices);
  OleDate when(45001.5);
  WriterCall call;
  call.connection = Db();
  call.mode = voDatabaseModeOverwrite;
  call.progress = [](std::int32_t, std::int32_t, bool&) { throw std::runtime_error("stopped"); };
  EXPECT_THROW(modAccess::Write(r.First(), "Invoice", when, call), std::runtime_error);
  Write(kInvoices, "Invoice", OleDate(45002.5));
  auto db = Db();
  EXPECT_EQ(Count(*db, "invoice"), 2);
  EXPECT_EQ(Count(*db, "invoicelinedetail"), 4);
}

// A row the database refuses fails the call, and the call leaves nothing:
// the rows still queued for other tables (the records' lines, their linked
// transactions) go with the rolled-back transaction instead of being sent
// when their recordsets are let go.
TEST_F(WriterTest, ARowTheDatabaseRefusesLeavesTheTablesAndTheirDetailRowsAsTheyWere) {
  const OleDate first = Write(kInvoices, "Invoice");
  Db()->Execute("CREATE TRIGGER refuse BEFORE INSERT ON invoice WHEN NEW.RefNumber = '1002' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(Write(kInvoices, "Invoice", OleDate(45001.5)), platform::ComponentError);
  auto db = Db();
  EXPECT_EQ(Count(*db, "invoice"), 2);
  EXPECT_EQ(Count(*db, "invoicelinedetail"), 4);
  EXPECT_EQ(Count(*db, "invoicelinegroupdetail"), 1);
  EXPECT_EQ(Count(*db, "linkedtxndetail"), 1);
  EXPECT_EQ(History("invoice"), Scalar(*db, "SELECT ?", {platform::Variant(first)}));
}

// A caller's own connection, outside a table load: the failed call rolls back
// what it wrote there, so the connection is left in no transaction and holds
// none of the refused call's rows.
TEST_F(WriterTest, ARefusedCallOnTheCallersOwnConnectionLeavesItOutOfATransactionWithNoPartialRows) {
  Write(kInvoices, "Invoice");
  auto own = Db();
  own->Execute("CREATE TRIGGER refuse BEFORE INSERT ON invoice WHEN NEW.RefNumber = '1002' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  Response r(kInvoices);
  OleDate when(45001.5);
  WriterCall call;
  call.connection = own;
  call.mode = voDatabaseModeOverwrite;
  EXPECT_THROW(modAccess::Write(r.First(), "Invoice", when, call), platform::ComponentError);
  EXPECT_FALSE(own->InTransaction());
  EXPECT_EQ(Count(*own, "invoice"), 2);
  EXPECT_EQ(Count(*own, "invoicelinedetail"), 4);
  EXPECT_EQ(Count(*own, "linkedtxndetail"), 1);
}

TEST_F(WriterTest, HistoryWaitsForTheCallerToCompleteTheLoad) {
  Write(kCustomers, "Customer");
  const long customers = Count(*Db(), "customer");
  {
    // A load that does not complete leaves the table as it was.
    TableLoad load(modAccess::ConnectionFor(path_), "invoice");
    Write(kInvoices, "Invoice", OleDate(45000));
    Mode(voDatabaseModeAppend);
    Write(kInvoices, "Invoice", OleDate(45000));
    EXPECT_EQ(Count(*Db(), "invoice"), 0) << "a reader sees the old rows until the load completes";
  }
  EXPECT_EQ(History("invoice"), "<none>");
  EXPECT_EQ(Count(*Db(), "invoice"), 0);
  Mode(voDatabaseModeOverwrite);
  {
    TableLoad load(modAccess::ConnectionFor(path_), "invoice");
    Write(kInvoices, "Invoice", OleDate(45000));
    EXPECT_EQ(History("invoice"), "<none>");
    load.Complete();
  }
  EXPECT_NE(History("invoice"), "<none>");
  EXPECT_EQ(Count(*Db(), "invoice"), 2);
  EXPECT_EQ(Count(*Db(), "customer"), customers) << "the other tables are untouched";
}

// The item types of a load in blocks come in any block: a type table first
// met in a later (append) block is emptied then, once, so a reload replaces
// the rows instead of doubling them. A load begun by appending appends.
TEST_F(WriterTest, ALoadInBlocksEmptiesEachTypeTableOnceWhicheverBlockMeetsItFirst) {
  const std::string services = R"(<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode="0">
<ItemServiceRet><ListID>S1</ListID><Name>Hours</Name><FullName>Hours</FullName></ItemServiceRet>
</ItemQueryRs></QBXMLMsgsRs></QBXML>)";
  const std::string mixed = R"(<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode="0">
<ItemInventoryRet><ListID>V1</ListID><Name>Widget</Name><FullName>Widget</FullName></ItemInventoryRet>
<ItemServiceRet><ListID>S2</ListID><Name>Design</Name><FullName>Design</FullName></ItemServiceRet>
</ItemQueryRs></QBXMLMsgsRs></QBXML>)";
  auto load = [&](voEnumDatabaseMode first) {
    TableLoad l(modAccess::ConnectionFor(path_), "items");
    Mode(first);
    Write(services, "Items");
    Mode(voDatabaseModeAppend);
    Write(mixed, "Items");
    l.Complete();
  };
  for (int run = 1; run <= 2; ++run) {
    load(voDatabaseModeOverwrite);
    EXPECT_EQ(Count(*Db(), "items"), 3) << run;
    EXPECT_EQ(Count(*Db(), "itemservice"), 2) << run;
    EXPECT_EQ(Count(*Db(), "iteminventory"), 1) << run;
  }
  load(voDatabaseModeAppend);
  EXPECT_EQ(Count(*Db(), "items"), 6);
  EXPECT_EQ(Count(*Db(), "iteminventory"), 2);
}

// A record met again in a later block of one load (an iterator that returns
// a record changed meanwhile once more) replaces its detail rows there too,
// whether the load emptied them whole or keeps others' rows beside them: as
// many detail rows as one write of the block leaves.
TEST_F(WriterTest, ARecordMetAgainInALaterBlockOfTheLoadReplacesItsDetailRows) {
  struct Case {
    const char* table;
    const char* block;
    std::vector<const char*> details;
  };
  const Case cases[] = {
      {"Invoice", kInvoices, {"invoicelinedetail", "invoicelinegroupdetail", "linkedtxndetail"}},
      {"Items", kItems, {"salesorpurchasedetail"}},
  };
  for (const auto& c : cases) {
    Mode(voDatabaseModeOverwrite);
    Write(c.block, c.table);
    std::map<std::string, long> once;
    for (const char* d : c.details) once[d] = Count(*Db(), d);
    {
      TableLoad l(modAccess::ConnectionFor(path_), platform::ToLower(c.table));
      Write(c.block, c.table);
      Mode(voDatabaseModeAppend);
      Write(c.block, c.table);
      l.Complete();
    }
    for (const char* d : c.details) {
      EXPECT_GT(once[d], 0) << d;
      EXPECT_EQ(Count(*Db(), d), once[d]) << c.table << " " << d;
    }
  }
}

// An item whose type was changed in QuickBooks (a non-inventory part made an
// inventory part) comes under its new type, by a load or a refresh of its new
// type's table or of the items: it leaves its old type's table and its sales
// rows there, which its new type has not; the index names its new table; and
// a later load of its old type's table keeps the custom-field rows it has now.
TEST_F(WriterTest, AnItemComingUnderAnotherTypeLeavesItsOldTypesTable) {
  const std::string before = R"(<QBXML><QBXMLMsgsRs><ItemQueryRs statusCode="0">
<ItemNonInventoryRet><ListID>N1</ListID><Name>Cable</Name><FullName>Cable</FullName>
<SalesOrPurchase><Desc>Cable</Desc><Price>2.50</Price></SalesOrPurchase>
<DataExtRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>North</DataExtValue></DataExtRet>
</ItemNonInventoryRet>
<ItemNonInventoryRet><ListID>N2</ListID><Name>Fittings</Name><FullName>Fittings</FullName></ItemNonInventoryRet>
<ItemInventoryRet><ListID>V1</ListID><Name>Widget</Name><FullName>Widget</FullName><SalesDesc>Widget</SalesDesc></ItemInventoryRet>
</ItemQueryRs></QBXMLMsgsRs></QBXML>)";
  const std::string inventory = R"(<ItemInventoryRet><ListID>N1</ListID><Name>Cable</Name><FullName>Cable</FullName>
<SalesDesc>Cable</SalesDesc><SalesPrice>2.50</SalesPrice>
<DataExtRet><OwnerID>0</OwnerID><DataExtName>Region</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>South</DataExtValue></DataExtRet>
</ItemInventoryRet>
<ItemInventoryRet><ListID>V1</ListID><Name>Widget</Name><FullName>Widget</FullName><SalesDesc>Widget</SalesDesc></ItemInventoryRet>)";
  const std::string noninventory =
      R"(<ItemNonInventoryRet><ListID>N2</ListID><Name>Fittings</Name><FullName>Fittings</FullName></ItemNonInventoryRet>)";
  auto answer = [](const std::string& query, const std::string& records) {
    return "<QBXML><QBXMLMsgsRs><" + query + "QueryRs statusCode=\"0\">" + records + "</" + query +
           "QueryRs></QBXMLMsgsRs></QBXML>";
  };
  struct Case {
    const char* table;
    voEnumDatabaseMode mode;
    long customFieldRows;  // a type table's overwrite writes none of an item's
  } cases[] = {{"ItemInventory", voDatabaseModeOverwrite, 0},
               {"ItemInventory", voDatabaseModeUpdate, 1},
               {"Items", voDatabaseModeOverwrite, 1},
               {"Items", voDatabaseModeUpdate, 1}};
  // A large load reads which keys the item tables hold once, at its start.
  auto filler = [](const char* type, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += std::string("<") + type + "Ret><ListID>F" + platform::IntToText(i) + "</ListID><Name>F" +
             platform::IntToText(i) + "</Name></" + type + "Ret>";
    return out;
  };
  for (const auto& c : cases) {
    for (int more : {0, 250}) {
      const std::string name = std::string(c.table) + (c.mode == voDatabaseModeUpdate ? " refreshed" : " loaded") +
                               " with " + platform::IntToText(more) + " items more";
      Mode(voDatabaseModeOverwrite);
      Write(before, "Items");
      Mode(c.mode);
      const bool items = std::string_view(c.table) == "Items";
      Write(answer(items ? "Item" : "ItemInventory",
                   (items ? inventory + noninventory : inventory) + filler(items ? "ItemService" : "ItemInventory", more)),
            c.table);
      auto db = Db();
      EXPECT_EQ(Rows(*db, "SELECT ListID FROM itemnoninventory"), (std::vector<std::vector<std::string>>{{"N2"}}))
          << name;
      EXPECT_EQ(Rows(*db, "SELECT ListID, SalesDesc FROM iteminventory WHERE ListID IN ('N1', 'V1') ORDER BY ListID"),
                (std::vector<std::vector<std::string>>{{"N1", "Cable"}, {"V1", "Widget"}}))
          << name;
      EXPECT_EQ(Count(*db, "salesorpurchasedetail"), 0) << name;
      EXPECT_EQ(Rows(*db, "SELECT ListID, TableName FROM items WHERE ListID IN ('N1', 'N2', 'V1') ORDER BY ListID"),
                (std::vector<std::vector<std::string>>{
                    {"N1", "iteminventory"}, {"N2", "itemnoninventory"}, {"V1", "iteminventory"}}))
          << name;
      Mode(voDatabaseModeOverwrite);
      Write(answer("ItemNonInventory", noninventory), "ItemNonInventory");
      EXPECT_EQ(Rows(*Db(), "SELECT IDKEY, DataExtValue FROM dataextdetail WHERE IDKEY = 'N1'").size(),
                std::size_t(c.customFieldRows))
          << name;
    }
  }
}

// An overwrite clears a shared detail table of the rows its own records
// hold; a row there keyed by a record it writes goes too, though no row of
// the table held that key (left from an earlier failure, or kept under the
// type an item had before it was converted), while another table's rows
// stay: with or without other rows there, in one call or a load. (Each
// answer comes with records enough, filler of the type, that the writer
// reads which keys the shared table kept.) With more other records' keys
// there than the writer reads, all sorting before the stale one, it reads
// none and sends every delete.
TEST_F(WriterTest, AnOverwriteReplacesEveryRowASharedDetailTableHoldsOfItsRecordsKeys) {
  auto withFiller = [](std::string xml, const std::string& record) {
    std::string filler;
    for (int i = 0; i < 40; ++i) filler += platform::ReplaceAll(record, "#", platform::IntToText(i));
    const std::size_t end = xml.rfind("</", xml.rfind("</QBXMLMsgsRs>") - 1);
    return xml.insert(end, filler);
  };
  struct Case {
    std::string xml;
    const char* table;  // the writer's and the load's
    const char* clear;  // the record table emptied first
    const char* detail;
    const char* stale;  // a row keyed by a record the overwrite writes
    const char* other;  // a row of another table's record
    const char* many;   // a row of another record, keyed "0-#"
    const char* query;
    std::vector<std::vector<std::string>> written, kept;
  } cases[] = {
      {withFiller(kInvoices, "<InvoiceRet><TxnID>500-#</TxnID></InvoiceRet>"), "Invoice", "invoice", "linkedtxndetail",
       "INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('100-2', 'stale', 'SalesOrder')",
       "INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('700-1', 'kept', 'Bill')",
       "INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('0-#', 'other', 'Bill')",
       "SELECT IDKEY, TxnID FROM linkedtxndetail WHERE IDKEY NOT LIKE '0-%' ORDER BY IDKEY",
       {{"100-1", "900-1"}},
       {{"700-1", "kept"}}},
      {withFiller(kItems, "<ItemServiceRet><ListID>F#</ListID><Name>F#</Name></ItemServiceRet>"), "Items",
       "iteminventory", "dataextdetail",
       "INSERT INTO dataextdetail (IDKEY, OwnerType, DataExtName, DataExtValue) "
       "VALUES ('V1', 'itemnoninventory', 'Grade', 'stale')",
       "INSERT INTO dataextdetail (IDKEY, OwnerType, DataExtName, DataExtValue) "
       "VALUES ('C7', 'customer', 'Region', 'kept')",
       "INSERT INTO dataextdetail (IDKEY, OwnerType, DataExtName, DataExtValue) "
       "VALUES ('0-#', 'customer', 'Region', 'other')",
       "SELECT IDKEY, DataExtValue FROM dataextdetail WHERE IDKEY NOT LIKE '0-%' ORDER BY IDKEY",
       {},
       {{"C7", "kept"}}},
  };
  constexpr int kMany = 1200;  // more keys than the writer reads for an answer of 40 or so
  for (const auto& c : cases) {
    for (int others : {0, 1, kMany}) {
      for (bool load : {false, true}) {
        auto db = Db();
        db->Execute(std::string("DELETE FROM ") + c.clear);
        db->Execute(std::string("DELETE FROM ") + c.detail);
        db->Execute(c.stale);
        if (others) db->Execute(c.other);
        if (others == kMany) {
          db->BeginTrans();
          for (int i = 0; i < kMany; ++i) db->Execute(platform::ReplaceAll(c.many, "#", platform::IntToText(i)));
          db->CommitTrans();
        }
        if (load) {
          TableLoad l(modAccess::ConnectionFor(path_), platform::ToLower(c.table));
          Write(c.xml, c.table);
          l.Complete();
        } else {
          Write(c.xml, c.table);
        }
        auto expected = c.written;
        if (others) expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        EXPECT_EQ(Rows(*Db(), c.query), expected) << c.detail << ", others " << others << ", load " << load;
        if (others == kMany) {
          EXPECT_EQ(Rows(*Db(), std::string("SELECT COUNT(*) FROM ") + c.detail + " WHERE IDKEY LIKE '0-%'"),
                    (std::vector<std::vector<std::string>>{{platform::IntToText(kMany)}}))
              << c.detail << ", load " << load;
        }
      }
    }
  }
}

// An overwrite clears a shared detail table of the rows keyed by the
// records the table held before, those QuickBooks no longer has among them
// (a custom-field row by its key whatever its owner type), and keeps
// another table's rows; an empty table's overwrite keeps them all.
TEST_F(WriterTest, AnOverwriteClearsTheSharedDetailRowsOfTheRecordsTheTableHeld) {
  for (bool held : {true, false}) {
    for (bool load : {false, true}) {
      auto db = Db();
      for (const char* t : {"invoice", "linkedtxndetail", "dataextdetail"}) db->Execute(std::string("DELETE FROM ") + t);
      if (held) db->Execute("INSERT INTO invoice (TxnID, RefNumber) VALUES ('300-9', 'old')");
      db->Execute("INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('300-9', 'old', 'SalesOrder')");
      db->Execute("INSERT INTO linkedtxndetail (IDKEY, TxnID, TxnType) VALUES ('700-1', 'kept', 'Bill')");
      db->Execute("INSERT INTO dataextdetail (IDKEY, OwnerType, DataExtName, DataExtValue) "
                  "VALUES ('300-9', 'estimate', 'Grade', 'old')");
      db->Execute("INSERT INTO dataextdetail (IDKEY, OwnerType, DataExtName, DataExtValue) "
                  "VALUES ('C7', 'customer', 'Region', 'kept')");
      if (load) {
        TableLoad l(modAccess::ConnectionFor(path_), "invoice");
        Write(kInvoices, "Invoice");
        l.Complete();
      } else {
        Write(kInvoices, "Invoice");
      }
      std::vector<std::vector<std::string>> links{{"100-1", "900-1"}, {"700-1", "kept"}}, values{{"C7", "kept"}};
      if (!held) {
        links.insert(links.begin() + 1, {"300-9", "old"});
        values.insert(values.begin(), {"300-9", "old"});
      }
      EXPECT_EQ(Rows(*Db(), "SELECT IDKEY, TxnID FROM linkedtxndetail ORDER BY IDKEY"), links)
          << "held " << held << ", load " << load;
      EXPECT_EQ(Rows(*Db(), "SELECT IDKEY, DataExtValue FROM dataextdetail WHERE DataExtValue IN ('old', 'kept') "
                            "ORDER BY IDKEY"),
                values)
          << "held " << held << ", load " << load;
    }
  }
  // A list table the same way: a custom-field row keyed by a customer the
  // table held goes whatever its owner type, and what tells that the table
  // held any is the read of its names.
  for (bool held : {true, false}) {
    auto db = Db();
    for (const char* t : {"customer", "dataextdetail"}) db->Execute(std::string("DELETE FROM ") + t);
    if (held) db->Execute("INSERT INTO customer (ListID, Name, FullName) VALUES ('C9', 'Old', 'Old')");
    db->Execute("INSERT INTO dataextdetail (IDKEY, OwnerType, DataExtName, DataExtValue) "
                "VALUES ('C9', 'vendor', 'Grade', 'old')");
    Write(kCustomers, "Customer");
    EXPECT_EQ(Rows(*Db(), "SELECT IDKEY FROM dataextdetail WHERE DataExtValue = 'old'"),
              held ? std::vector<std::vector<std::string>>{} : std::vector<std::vector<std::string>>{{"C9"}})
        << "held " << held;
  }
}

TEST_F(WriterTest, KeepsItsConnectionAndRereadsTheTablesWhenOneChanges) {
  Write(kInvoices, "Invoice");
  auto own = modAccess::ConnectionFor(path_);
  // A table renamed on the writer's own connection is missing at the next
  // call, which fails saying so and writes nothing, and found again when it
  // is back.
  own->Execute("ALTER TABLE linkedtxndetail RENAME TO linkedtxnaside");
  own->Execute("DELETE FROM invoice");
  try {
    Write(kInvoices, "Invoice");
    ADD_FAILURE() << "a call whose records have a table missing went through";
  } catch (const platform::ComponentError& e) {
    EXPECT_EQ(e.Number, platform::ado::err::kNoSuchTable);
    EXPECT_EQ(e.Description, modAccess::MissingTableText("linkedtxndetail"));
  }
  EXPECT_EQ(Count(*Db(), "invoice"), 0) << "nothing of the call stays";
  EXPECT_EQ(Count(*Db(), "linkedtxnaside"), 1) << "the renamed table is left alone";
  // The failed call closed the writer's connection; the next one is kept.
  Db()->Execute("ALTER TABLE linkedtxnaside RENAME TO linkedtxndetail");
  Db()->Execute("DELETE FROM linkedtxndetail");
  Write(kInvoices, "Invoice");
  EXPECT_EQ(Count(*Db(), "linkedtxndetail"), 1);
  own = modAccess::ConnectionFor(path_);
  // A call on a connection lent by the caller leaves the writer's own one open.
  Response r(kCustomers);
  WriterCall call;
  call.connection = Db();
  call.mode = voDatabaseModeOverwrite;
  OleDate when(45000.5);
  modAccess::Write(r.First(), "Customer", when, call);
  EXPECT_EQ(modAccess::ConnectionFor(path_), own);
}

TEST(WriterNames, QuotingAndDeletedTypes) {
  EnsureLibraryStarted();
  EXPECT_EQ(modAccess::ConnectionStringForFile("C:\\a\\b.MDB"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\a\\b.MDB");
  EXPECT_EQ(modAccess::ConnectionStringForFile("b.accdb"), "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=b.accdb");
  EXPECT_EQ(modAccess::QuoteTableName("Check"), "[check]");
  EXPECT_THROW(modAccess::QuoteTableName("x; DROP TABLE history"), platform::ComponentError);
  struct Case {
    const char* table;
    int code;
  } cases[] = {{"invoice", 36}, {"billpaymentcreditcard", 42}, {"payrollitemnonwage", 60}, {"itemfixedasset", 61},
               {"itemreceipt", 59}, {"currency", 53}, {"customermsg", 30}, {"[check]", 27}};
  for (auto& c : cases) EXPECT_EQ(modAccess::TableToDeletedType(c.table), c.code) << c.table;
  // Quote look-alikes become apostrophes; letters outside the single-byte page are kept.
  EXPECT_EQ(modAccess::CleanText("it\xE2\x80\x98s \xCE\xB1? caf\xC3\xA9"), "it's \xCE\xB1? caf\xC3\xA9");
}

// A table load begins and ends between calls: one begun or ended from a
// progress handler would take the inserters and the transaction from under
// the call writing into them. The writer stops there, whatever catches
// errors around it.
using WriterDeathTest = WriterTest;
TEST_F(WriterDeathTest, ATableLoadBegunOrEndedInsideACallStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(
      {
        auto c = qb_->RecordProcessed2.Connect([&](std::int32_t&, std::int32_t&, bool&) {
          modAccess::BeginTableLoad(modAccess::ConnectionFor(path_), "invoice");
        });
        Write(ManyCustomers(3), "Customer");
      },
      "invariant broken.*call == nullptr");
  EXPECT_DEATH(
      {
        TableLoad load(modAccess::ConnectionFor(path_), "customer");
        auto c = qb_->RecordProcessed2.Connect([&](std::int32_t&, std::int32_t&, bool&) {
          modAccess::EndTableLoad(false);
        });
        Write(ManyCustomers(3), "Customer");
      },
      "invariant broken.*call == nullptr");
}

}  // namespace
}  // namespace Pavimo60
