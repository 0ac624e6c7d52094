// A company open in an older QuickBooks, whose qbXML lacks the later tables
// (deposits and custom fields before 2.0; refunds, the transaction index,
// billing rates, vehicles later): a populate and a refresh from the command
// line skip those tables, say so, exit 0, and leave every table they loaded
// (the company's own row among them) as the company file holds it.
#include <gtest/gtest.h>

#include <set>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {
namespace {

struct Older {
  const char* name;
  std::vector<std::string> versions;
  std::vector<std::string> skipped;  // among the tables the older version lacks
  // Tables the comparison leaves out: the generated company holds records
  // of the later types, and links to them, which a company of its time
  // could not.
  std::set<std::string> unreal;
};

class OlderQuickBooksTest : public ProgramRunTest, public ::testing::WithParamInterface<Older> {
 protected:
  OlderQuickBooksTest() { host_.supportedVersions = GetParam().versions; }

  // The status the run's output gives a table.
  static std::string StatusOf(const std::string& out, const std::string& table) {
    auto at = out.find("\n" + table + "\t");
    if (at == std::string::npos) return "(not listed)";
    at += table.size() + 2;
    return out.substr(at, out.find_first_of("\t\n", at) - at);
  }
  // The tables the run loaded, in lower case.
  static std::set<std::string> Loaded(const std::string& out) {
    std::set<std::string> loaded;
    for (const auto& t : TablesListed(out)) {
      std::string s = StatusOf("\n" + out, t);
      if (s == "Populated" || s == "Refreshed") loaded.insert(platform::ToLower(t));
    }
    return loaded;
  }
};

TEST_P(OlderQuickBooksTest, APopulateAndARefreshSkipTheLaterTablesAndLoadTheRest) {
  // Purchase orders are listed and then fetched by their IDs before qbXML 5.0.
  SendToCompany(company_,
                "<PurchaseOrderAddRq><PurchaseOrderAdd><VendorRef><ListID>" + FirstId("Vendor", "ListID") +
                    "</ListID></VendorRef><TxnDate>2023-11-01</TxnDate><PurchaseOrderLineAdd><ItemRef><ListID>" +
                    FirstId("ItemService", "ListID") +
                    "</ListID></ItemRef><Quantity>2</Quantity><Rate>5.00</Rate></PurchaseOrderLineAdd>"
                    "</PurchaseOrderAdd></PurchaseOrderAddRq>",
                "1.1");
  ASSERT_EQ(RunProgram({"/CREATEDATABASE", db_}).status, 0);
  for (const char* command : {"/GETALL", "/REFRESHDATABASE"}) {
    // Between the two, an invoice is deleted and another made: a QuickBooks
    // not asked which records were deleted (before qbXML 2.1) has the
    // refresh read its tables whole, or the deleted invoice would stay
    // beside the new one.
    if (std::string(command) == "/REFRESHDATABASE")
      SendToCompany(company_,
                    "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + FirstId("Invoice", "TxnID") +
                        "</TxnID></TxnDelRq><InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>" +
                        FirstId("Customer", "ListID") +
                        "</ListID></CustomerRef><TxnDate>2023-11-02</TxnDate><InvoiceLineAdd><ItemRef><ListID>" +
                        FirstId("ItemService", "ListID") +
                        "</ListID></ItemRef><Quantity>1</Quantity><Rate>5.00</Rate></InvoiceLineAdd></InvoiceAdd>"
                        "</InvoiceAddRq>",
                    "1.1");
    ProcResult r = RunProgram({command, db_});
    EXPECT_EQ(r.status, 0) << command << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << command << "\n" << r.out;
    for (const auto& t : GetParam().skipped) EXPECT_EQ(StatusOf("\n" + r.out, t), "SKIPPED") << command << " " << t;
    // The tables after a skipped one are loaded too.
    EXPECT_EQ(StatusOf("\n" + r.out, "Vendor"), std::string(command) == "/GETALL" ? "Populated" : "Refreshed");
    roworacle::Options o;
    o.skip = GetParam().unreal;
    o.skip.insert({"companyactivity", "preferences"});
    o.loaded = Loaded(r.out);
    EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company_), *Db(), o)), "") << command;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, OlderQuickBooksTest,
    ::testing::Values(Older{"QuickBooks2002",
                            {"1.0", "1.1"},
                            {"Deposit", "Dataextdef"},
                            {"dataextdetail", "linkedtxndetail"}},  // neither is asked of qbXML 1.1
                      Older{"QuickBooks2004",
                            {"1.0", "1.1", "2.0", "2.1", "3.0"},
                            {"Arrefundcreditcard", "Transaction"},
                            {"linkedtxndetail"}},  // a credit memo's link to a refund
                      Older{"QuickBooks2006",
                            {"1.0", "1.1", "2.0", "2.1", "3.0", "4.0", "4.1", "5.0"},
                            {"Billingrate", "Vehicle"},
                            {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dunmere_rt::testing
