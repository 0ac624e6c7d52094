#pragma once
// A sync database moved to another company file: loaded from one, then
// refreshed naming another, whose records were given TxnIDs the first gave
// records of other types sharing their detail tables. QuickBooks gives an ID
// once in a company file, never across two: the first company's received
// payment MOVED-1 is a card bill payment in the second, its card bill
// payment MOVED-2 a received payment there (their applied-to rows share one
// table, whichever of the two the refresh reloads first), and its check
// MOVED-3 a bill (their item lines share another). Both companies are
// generated alike, on one clock, so their generated IDs meet too.
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/testing/TestEnv.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

struct OtherCompanyScenario {
  std::string company, other;

  static std::string Answer(const std::string& type, const std::string& records) {
    return "<QBXML><QBXMLMsgsRs><" + type + "QueryRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"OK\">" +
           records + "</" + type + "QueryRs></QBXMLMsgsRs></QBXML>";
  }
  static std::string Applied(const std::string& to, const std::string& type, const std::string& amount) {
    return "<AppliedToTxnRet><TxnID>" + to + "</TxnID><TxnType>" + type + "</TxnType><Amount>" + amount +
           "</Amount></AppliedToTxnRet>";
  }
  static std::string ReceivePayment(const std::string& id) {
    return Answer("ReceivePayment", "<ReceivePaymentRet><TxnID>" + id + "</TxnID><EditSequence>1</EditSequence>"
                                    "<CustomerRef><FullName>Moved Customer</FullName></CustomerRef><TxnDate>2023-11-01"
                                    "</TxnDate><TotalAmount>30.00</TotalAmount>" +
                                        Applied(id + "-INV1", "Invoice", "10.00") +
                                        Applied(id + "-INV2", "Invoice", "20.00") + "</ReceivePaymentRet>");
  }
  static std::string CardBillPayment(const std::string& id) {
    return Answer("BillPaymentCreditCard",
                  "<BillPaymentCreditCardRet><TxnID>" + id + "</TxnID><EditSequence>1</EditSequence><PayeeEntityRef>"
                  "<FullName>Moved Vendor</FullName></PayeeEntityRef><TxnDate>2023-11-02</TxnDate><CreditCardAccountRef>"
                  "<FullName>Moved Card</FullName></CreditCardAccountRef><Amount>7.00</Amount>" +
                      Applied(id + "-BILL", "Bill", "7.00") + "</BillPaymentCreditCardRet>");
  }
  static std::string ItemLine(const std::string& id, const std::string& amount) {
    return "<ItemLineRet><TxnLineID>" + id + "</TxnLineID><ItemRef><FullName>Moved Item</FullName></ItemRef><Amount>" +
           amount + "</Amount></ItemLineRet>";
  }

  void Build() {
    other = (platform::testing::TestDir() / "other.qbw").string();
    QbSim::GenerateOptions o;
    o.scale = 10;
    o.seed = 2;
    QbSim::Generate(other, {}, o);
    QbSim::ImportResponse(company, ReceivePayment("MOVED-1"));
    QbSim::ImportResponse(company, CardBillPayment("MOVED-2"));
    QbSim::ImportResponse(company, Answer("Check", "<CheckRet><TxnID>MOVED-3</TxnID><EditSequence>1</EditSequence>"
                                                   "<AccountRef><FullName>Moved Bank</FullName></AccountRef><TxnDate>"
                                                   "2023-11-03</TxnDate><Amount>4.00</Amount>" +
                                                       ItemLine("MOVED-3-1", "4.00") + "</CheckRet>"));
    QbSim::ImportResponse(other, CardBillPayment("MOVED-1"));
    QbSim::ImportResponse(other, ReceivePayment("MOVED-2"));
    QbSim::ImportResponse(other, Answer("Bill", "<BillRet><TxnID>MOVED-3</TxnID><EditSequence>1</EditSequence>"
                                                "<VendorRef><FullName>Moved Vendor</FullName></VendorRef><TxnDate>"
                                                "2023-11-03</TxnDate><AmountDue>5.00</AmountDue>" +
                                                    ItemLine("MOVED-3-1", "2.00") + ItemLine("MOVED-3-2", "3.00") +
                                                    "</BillRet>"));
  }

  static std::vector<std::string> Naming(std::vector<std::string> args, const std::string& file) {
    args.insert(args.end(), {"/QBWFILE", file});
    return args;
  }
  static long Rows(platform::ado::Connection& db, const std::string& table) {
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT COUNT(*) FROM " + table, db.shared_from_this());
    return rs->Fields().Item(0L).Value().ToLong();
  }

  void Check(const ProgramDatabase& db) {
    ProcResult r = RunProgram(Naming(db.Args("/GETALL"), company));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(StrictDifferences(company, *db.Open()), "") << "after the populate";
    ChooseRefreshTables(TablesListed(r.out));

    // The refresh naming the other file reloads every table from it, and a
    // later refresh keeps it so.
    for (const char* when : {"after the refresh naming the other file", "after a later refresh"}) {
      r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), other));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(StrictDifferences(other, *db.Open()), "") << when;
    }

    // The bill payments alone loaded from the first file again: the received
    // payments, still the other file's, are emptied (their next refresh loads
    // them whole) rather than kept beside them; a refresh naming the first
    // file brings back every row of it.
    r = RunProgram(Naming(db.TableArgs(false, "BillPayment"), company));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Rows(*db.Open(), "receivepayment"), 0);
    r = RunProgram(Naming(db.Args("/REFRESHDATABASE"), company));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(StrictDifferences(company, *db.Open()), "") << "after the refresh naming the first file again";
  }
};

}  // namespace dunmere_rt::testing
