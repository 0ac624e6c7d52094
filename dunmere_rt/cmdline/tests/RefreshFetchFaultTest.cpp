// The records a refresh fetches on its own, after the tables it was asked
// for: the customer a refreshed payment names, the invoice it was applied
// to, the sales order a refreshed invoice was linked to. When QuickBooks
// breaks off one of those fetches (a status, a transport fault, half an
// answer), the table whose records asked for it fails with the reason on its
// line and a non-zero exit, its history stays, and the next clean refresh
// brings every table level with the company file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

namespace fs = std::filesystem;

class RefreshFetchFaultTest : public ProgramRunTest {
 protected:
  void SetUp() override {
    host_.productName = QbSim::kFullFeaturedProduct;  // with sales orders
    ProgramRunTest::SetUp();
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
    ProcResult r = RunProgram({"/GETALL", db_});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    ASSERT_EQ(Lines(CompanyDifferences(company_, db_)), "") << "after the populate";
  }

  // The first record of `type` in the company file whose `element` is not
  // `unwanted`, as its dump holds it.
  std::string RecordWhere(const std::string& type, const std::string& element, const std::string& unwanted) {
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company_, type));
    for (auto rec : platform::xml::ChildElements(d.document_element().first_child().first_child())) {
      std::string v = platform::xml::ChildText(rec, element);
      if (!v.empty() && v != unwanted) {
        std::ostringstream out;
        rec.print(out, "", pugi::format_raw);
        return out.str();
      }
    }
    return {};
  }
  static std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    auto at = text.find(open);
    if (at == std::string::npos) return {};
    at += open.size();
    return text.substr(at, text.find(close, at) - at);
  }

  // Another user takes a payment against an open invoice: the invoice's
  // balance changes, and only the payment is new. Returns the invoice.
  std::string PayAnOpenInvoice() {
    std::string invoice = RecordWhere("Invoice", "BalanceRemaining", "0.00");
    EXPECT_FALSE(invoice.empty());
    std::string txn = Between(invoice, "<TxnID>", "</TxnID>");
    std::string customer = Between(Between(invoice, "<CustomerRef>", "</CustomerRef>"), "<ListID>", "</ListID>");
    SendToCompany(company_, "<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>" + customer +
                                "</ListID></CustomerRef><TxnDate>2023-11-20</TxnDate><TotalAmount>1.00</TotalAmount>"
                                "<AppliedToTxnAdd><TxnID>" + txn + "</TxnID><PaymentAmount>1.00</PaymentAmount>"
                                "</AppliedToTxnAdd></ReceivePaymentAdd></ReceivePaymentAddRq>",
                  otherUserVersion_);
    return txn;
  }

  // Another user invoices a new sales order: the order's links change, and
  // only the invoice is new. Returns the order.
  std::string InvoiceASalesOrder() {
    std::string customer = FirstId("Customer", "ListID");
    std::string item = FirstId("ItemService", "ListID");
    SendToCompany(company_, "<SalesOrderAddRq><SalesOrderAdd><CustomerRef><ListID>" + customer +
                                "</ListID></CustomerRef><TxnDate>2023-11-01</TxnDate><SalesOrderLineAdd><ItemRef>"
                                "<ListID>" + item + "</ListID></ItemRef><Quantity>2</Quantity><Rate>5.00</Rate>"
                                "</SalesOrderLineAdd></SalesOrderAdd></SalesOrderAddRq>");
    std::string dump = QbSim::Dump(company_, "SalesOrder");
    std::string order = Between(dump.substr(dump.rfind("<SalesOrderRet>")), "<TxnID>", "</TxnID>");
    SendToCompany(company_, "<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>" + customer +
                                "</ListID></CustomerRef><TxnDate>2023-11-02</TxnDate><LinkToTxnID>" + order +
                                "</LinkToTxnID><InvoiceLineAdd><ItemRef><ListID>" + item + "</ListID></ItemRef>"
                                "<Quantity>1</Quantity><Rate>5.00</Rate></InvoiceLineAdd></InvoiceAdd>"
                                "</InvoiceAddRq>");
    return order;
  }

  // A transaction's EditSequence in the company file and in the database.
  std::string CompanyEditSequence(const std::string& type, const std::string& txn) {
    std::string dump = QbSim::Dump(company_, type);
    return Between(dump.substr(dump.find("<TxnID>" + txn + "</TxnID>")), "<EditSequence>", "</EditSequence>");
  }
  std::string StoredEditSequence(const std::string& table, const std::string& txn) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT EditSequence FROM " + table + " WHERE TxnID = '" + txn + "'", Db());
    return rs->Eof() ? "<none>" : rs->Fields().Item(0L).Value().ToString();
  }

  // The number of the first request named `name` that a run of `args` sends
  // after its request named `after`, counted on a copy of the database.
  int RequestAfter(const std::vector<std::string>& args, const std::string& after, const std::string& name) {
    std::string scratch = (platform::testing::TestDir() / "count.mdb").string();
    fs::copy_file(db_, scratch, fs::copy_options::overwrite_existing);
    std::vector<std::string> counted = args;
    for (auto& a : counted)
      if (a.rfind(db_, 0) == 0) a = scratch + a.substr(db_.size());
    auto names = CountedRequests(company_, counted);
    fs::remove(scratch);
    int from = RequestNumber(names, after, 1);
    for (std::size_t i = std::size_t(from); from > 0 && i < names.size(); ++i)
      if (names[i] == name) return int(i) + 1;
    return 0;
  }

  void PaymentOfADeletedInvoice();
  std::string otherUserVersion_ = "13.0";  // of the other user's requests

  // The program's line of a table (its name in any case).
  static std::string LineOf(const std::string& out, const std::string& table) {
    auto at = platform::ToLower(out).find(platform::ToLower(table) + "\t");
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  }
};

TEST_F(RefreshFetchFaultTest, AFailedFetchFailsItsTableKeepsItsHistoryAndTheNextRefreshConverges) {
  using Kind = QbSim::Fault::Kind;
  enum Change { Payment, LinkedInvoice };
  struct Case {
    const char* what;
    Change change;
    const char* table;    // the table refreshed, and the one that fails
    const char* query;    // its own query
    const char* request;  // the fetch the fault hits
    Kind kind;
    int status;
    const char* reason;   // on the table's line
  } cases[] = {
      {"the invoice a payment was applied to: status 500", Payment, "ReceivePayment", "ReceivePaymentQueryRq",
       "InvoiceQueryRq", Kind::Status, 500, "500"},
      {"the invoice a payment was applied to: transport fault", Payment, "ReceivePayment", "ReceivePaymentQueryRq",
       "InvoiceQueryRq", Kind::Transport, 0, "RPC server is unavailable"},
      {"the invoice a payment was applied to: half an answer", Payment, "ReceivePayment", "ReceivePaymentQueryRq",
       "InvoiceQueryRq", Kind::Truncated, 0, "could not be read"},
      {"the customer a payment names: status 500", Payment, "ReceivePayment", "ReceivePaymentQueryRq",
       "CustomerQueryRq", Kind::Status, 500, "500"},
      {"the customer a payment names: transport fault", Payment, "ReceivePayment", "ReceivePaymentQueryRq",
       "CustomerQueryRq", Kind::Transport, 0, "RPC server is unavailable"},
      {"the names a payment's customer is looked up among: half an answer", Payment, "ReceivePayment",
       "ReceivePaymentQueryRq", "EntityQueryRq", Kind::Truncated, 0, "could not be read"},
      {"the sales order an invoice was linked to: status 500", LinkedInvoice, "Invoice", "InvoiceQueryRq",
       "SalesOrderQueryRq", Kind::Status, 500, "500"},
      {"the sales order an invoice was linked to: transport fault", LinkedInvoice, "Invoice", "InvoiceQueryRq",
       "SalesOrderQueryRq", Kind::Transport, 0, "RPC server is unavailable"},
      {"the sales order an invoice was linked to: half an answer", LinkedInvoice, "Invoice", "InvoiceQueryRq",
       "SalesOrderQueryRq", Kind::Truncated, 0, "could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fetchedType = c.change == Payment ? "Invoice" : "SalesOrder";
    const std::string fetched = c.change == Payment ? PayAnOpenInvoice() : InvoiceASalesOrder();
    const std::string table = platform::ToLower(c.table);
    const std::vector<std::string> args{"/REFRESHDATABASE", db_ + "," + c.table};
    int at = RequestAfter(args, c.query, c.request);
    ASSERT_GT(at, 0);
    const std::string history = History(*Db(), table);

    ProcResult r = RunWithFault(company_, args, at, c.kind, c.status);
    EXPECT_NE(r.status, 0) << r.out;
    std::string line = LineOf(r.out, c.table);
    EXPECT_NE(line.find("\tERROR\t"), std::string::npos) << r.out;
    EXPECT_NE(line.find(c.reason), std::string::npos) << r.out;
    EXPECT_EQ(History(*Db(), table), history) << "history does not advance";

    r = RunProgram(args);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(StoredEditSequence(platform::ToLower(fetchedType), fetched), CompanyEditSequence(fetchedType, fetched));
    roworacle::Options o;
    o.loaded = {table, platform::ToLower(fetchedType)};
    EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company_), *Db(), o)), "") << "after the next refresh";
  }
}

// A payment whose invoice was deleted since names a record QuickBooks no
// longer holds: that is no failed fetch, and the invoice's rows go with the
// sweep of the invoice table.
void RefreshFetchFaultTest::PaymentOfADeletedInvoice() {
  const std::string invoice = PayAnOpenInvoice();
  SendToCompany(company_, "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + invoice + "</TxnID></TxnDelRq>",
                otherUserVersion_);
  ProcResult r = RunProgram({"/REFRESHDATABASE", db_ + ",ReceivePayment"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = RunProgram({"/REFRESHDATABASE", db_ + ",Invoice"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(StoredEditSequence("invoice", invoice), "<none>");
  roworacle::Options o;
  o.loaded = {"receivepayment", "invoice"};
  EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company_), *Db(), o)), "");
}

TEST_F(RefreshFetchFaultTest, AnInvoiceDeletedSinceItsPaymentIsNoFailedFetch) { PaymentOfADeletedInvoice(); }

// QuickBooks before qbXML 4.0 refuses a request naming IncludeRetElement
// whole: the question whether the invoice is still there must not name it,
// or every invoice reads as still there and the payment's table fails.
class RefreshFetchBeforeVersion4Test : public RefreshFetchFaultTest {
 protected:
  // The company holds records of types this version cannot ask for: the
  // tables compared are the test's own.
  void SetUp() override {
    host_.productName = QbSim::kFullFeaturedProduct;
    host_.supportedVersions = {"1.0", "1.1", "2.0", "2.1", "3.0"};
    otherUserVersion_ = "3.0";
    ProgramRunTest::SetUp();
    ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
    ProcResult r = RunProgram({"/GETALL", db_ + ",Invoice,ReceivePayment"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
};

TEST_F(RefreshFetchBeforeVersion4Test, AnInvoiceDeletedSinceItsPaymentIsNoFailedFetch) { PaymentOfADeletedInvoice(); }

}  // namespace
}  // namespace dunmere_rt::testing
