// The balances QuickBooks keeps on its names: every receivables or payables
// transaction entered, changed, moved, voided or deleted moves its customer's
// Balance (and the TotalBalance of the job and of each customer above it) or
// its vendor's Balance by the change of its open amount, and none of those
// names counts as modified for it.
#include <functional>

#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"
#include "qbsim/tests/SimTestSupport.h"

using namespace QbSimTest;
using platform::xml::ChildText;

namespace {

struct Books {
  std::string path = NewCompany();
  Client c{path};
  std::string Add(const std::string& type, const std::string& body) {
    return Added(c, "<" + type + "AddRq><" + type + "Add>" + body + "</" + type + "Add></" + type + "AddRq>");
  }
  static std::string Ref(const char* el, const std::string& id) {
    return std::string("<") + el + "><ListID>" + id + "</ListID></" + el + ">";
  }
  std::string Invoice(const std::string& customer, const char* amount) {
    return Add("Invoice", Ref("CustomerRef", customer) +
                              "<InvoiceLineAdd><ItemRef><FullName>Work</FullName></ItemRef><Amount>" + amount +
                              "</Amount></InvoiceLineAdd>");
  }
  pugi::xml_document Record(const std::string& type, const std::string& id, const char* idTag = "ListID") {
    pugi::xml_document d;
    Response r(c.Send("<" + type + "QueryRq><" + idTag + ">" + id + "</" + idTag + "></" + type + "QueryRq>"));
    d.append_copy(r.Rs().first_child());
    return d;
  }
  // A modify with the record's current edit sequence.
  int Mod(const std::string& type, const std::string& id, const std::string& change) {
    const char* idTag = type == "Customer" ? "ListID" : "TxnID";
    auto now = Record(type, id, idTag);
    std::string seq = ChildText(now.document_element(), "EditSequence");
    Response r(c.Send("<" + type + "ModRq><" + type + "Mod><" + idTag + ">" + id + "</" + idTag + "><EditSequence>" +
                      seq + "</EditSequence>" + change + "</" + type + "Mod></" + type + "ModRq>"));
    return r.Status();
  }
  int Txn(const char* what, const std::string& type, const std::string& id) {
    Response r(c.Send(std::string("<Txn") + what + "Rq><Txn" + what + "Type>" + type + "</Txn" + what + "Type><TxnID>" +
                      id + "</TxnID></Txn" + what + "Rq>"));
    return r.Status();
  }
  // "Balance/TotalBalance" of a customer, "Balance" of a vendor.
  std::string Balances(const std::string& type, const std::string& id) {
    auto d = Record(type, id);
    auto ret = d.document_element();
    std::string out = ChildText(ret, "Balance");
    if (ret.child("TotalBalance")) out += "/" + ChildText(ret, "TotalBalance");
    return out;
  }
  std::string Stamp(const std::string& type, const std::string& id) {
    auto d = Record(type, id);
    return ChildText(d.document_element(), "TimeModified") + " " + ChildText(d.document_element(), "EditSequence");
  }
};

}  // namespace

TEST(QbSimBalances, TransactionsMoveTheirNamesBalancesWithoutModifyingThem) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 1, 9, 0, 0));
  Books b;
  b.Add("Account", "<Name>Sales</Name><AccountType>Income</AccountType>");
  b.Add("Account", "<Name>Rent</Name><AccountType>Expense</AccountType>");
  b.Add("Account", "<Name>Checking</Name><AccountType>Bank</AccountType>");
  b.Add("ItemService", "<Name>Work</Name><SalesOrPurchase><AccountRef><FullName>Sales</FullName></AccountRef>"
                       "</SalesOrPurchase>");
  const std::string parent = b.Add("Customer", "<Name>Moreau</Name>");
  const std::string job = b.Add("Customer", "<Name>Kitchen</Name>" + Books::Ref("ParentRef", parent));
  const std::string other = b.Add("Customer", "<Name>Okafor</Name>");
  const std::string vendor = b.Add("Vendor", "<Name>Lumber Yard</Name>");
  const std::string parentStamp = b.Stamp("Customer", parent), jobStamp = b.Stamp("Customer", job),
                    vendorStamp = b.Stamp("Vendor", vendor);
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 2, 9, 0, 0));

  std::string inv1, inv2, payment, bill, billPayment;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* parent;  // Balance/TotalBalance after the step
    const char* job;
    const char* vendor;
  };
  const Step steps[] = {
      {"an invoice for the job", [&] { inv1 = b.Invoice(job, "100.00"); }, "0.00/100.00", "100.00/100.00", "0.00"},
      {"an invoice for the parent", [&] { inv2 = b.Invoice(parent, "40.00"); }, "40.00/140.00", "100.00/100.00",
       "0.00"},
      {"a payment of the job's invoice, 30 unused",
       [&] {
         payment = b.Add("ReceivePayment", Books::Ref("CustomerRef", job) +
                                               "<TotalAmount>130.00</TotalAmount><AppliedToTxnAdd><TxnID>" + inv1 +
                                               "</TxnID><PaymentAmount>100.00</PaymentAmount></AppliedToTxnAdd>");
       },
       "40.00/10.00", "-30.00/-30.00", "0.00"},
      {"a credit memo for the parent",
       [&] {
         b.Add("CreditMemo", Books::Ref("CustomerRef", parent) +
                                 "<CreditMemoLineAdd><ItemRef><FullName>Work</FullName></ItemRef><Amount>15.00</Amount>"
                                 "</CreditMemoLineAdd>");
       },
       "25.00/-5.00", "-30.00/-30.00", "0.00"},
      {"the parent's invoice moved to the job",
       [&] { ASSERT_EQ(b.Mod("Invoice", inv2, Books::Ref("CustomerRef", job)), 0); }, "-15.00/-5.00",
       "10.00/10.00", "0.00"},
      {"the moved invoice voided", [&] { ASSERT_EQ(b.Txn("Void", "Invoice", inv2), 0); }, "-15.00/-45.00",
       "-30.00/-30.00", "0.00"},
      {"the payment's application moved: 60 of the first invoice",
       [&] {
         ASSERT_EQ(b.Mod("ReceivePayment", payment,
                         "<AppliedToTxnMod><TxnID>" + inv1 + "</TxnID><PaymentAmount>60.00</PaymentAmount></AppliedToTxnMod>"),
                   0);
       },
       "-15.00/-45.00", "-30.00/-30.00", "0.00"},
      {"the payment deleted", [&] { ASSERT_EQ(b.Txn("Del", "ReceivePayment", payment), 0); }, "-15.00/85.00",
       "100.00/100.00", "0.00"},
      {"a bill",
       [&] {
         bill = b.Add("Bill", Books::Ref("VendorRef", vendor) +
                                  "<ExpenseLineAdd><AccountRef><FullName>Rent</FullName></AccountRef><Amount>200.00"
                                  "</Amount></ExpenseLineAdd>");
       },
       "-15.00/85.00", "100.00/100.00", "200.00"},
      {"a bill payment of 150",
       [&] {
         billPayment = b.Add("BillPaymentCheck", Books::Ref("PayeeEntityRef", vendor) +
                                                     "<BankAccountRef><FullName>Checking</FullName></BankAccountRef>"
                                                     "<AppliedToTxnAdd><TxnID>" + bill +
                                                     "</TxnID><PaymentAmount>150.00</PaymentAmount></AppliedToTxnAdd>");
       },
       "-15.00/85.00", "100.00/100.00", "50.00"},
      {"the bill payment voided", [&] { ASSERT_EQ(b.Txn("Void", "BillPaymentCheck", billPayment), 0); },
       "-15.00/85.00", "100.00/100.00", "200.00"},
      {"the bill deleted", [&] { ASSERT_EQ(b.Txn("Del", "Bill", bill), 0); }, "-15.00/85.00", "100.00/100.00",
       "0.00"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(b.Balances("Customer", parent), s.parent) << "after " << s.what;
    EXPECT_EQ(b.Balances("Customer", job), s.job) << "after " << s.what;
    EXPECT_EQ(b.Balances("Vendor", vendor), s.vendor) << "after " << s.what;
  }
  EXPECT_EQ(b.Stamp("Customer", parent), parentStamp);
  EXPECT_EQ(b.Stamp("Customer", job), jobStamp);
  EXPECT_EQ(b.Stamp("Vendor", vendor), vendorStamp);
  Response since(b.c.Send("<CustomerQueryRq><FromModifiedDate>2023-05-02T00:00:00</FromModifiedDate></CustomerQueryRq>"
                          "<VendorQueryRq><FromModifiedDate>2023-05-02T00:00:00</FromModifiedDate></VendorQueryRq>"));
  EXPECT_EQ(since.Status(0), 1) << "no customer counts as modified";
  EXPECT_EQ(since.Status(1), 1) << "no vendor counts as modified";

  // The job moved under another customer takes its total along; the job
  // itself is modified by the move, its old and new parents are not.
  ASSERT_EQ(b.Mod("Customer", job, Books::Ref("ParentRef", other)), 0);
  EXPECT_EQ(b.Balances("Customer", parent), "-15.00/-15.00");
  EXPECT_EQ(b.Balances("Customer", other), "0.00/100.00");
  EXPECT_EQ(b.Balances("Customer", job), "100.00/100.00");
  EXPECT_EQ(b.Stamp("Customer", parent), parentStamp);
}
