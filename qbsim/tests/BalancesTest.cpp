// The balances QuickBooks keeps on its names and accounts: every receivables
// or payables transaction entered, changed, moved, voided or deleted moves
// its customer's Balance (and the TotalBalance of the job and of each
// customer above it) or its vendor's Balance by the change of its open
// amount, every transaction the Balance of each account it posts to (and the
// TotalBalance of the account and each one above it), and none of those
// names and accounts counts as modified for it.
#include <sqlite3.h>

#include <functional>

#include "platform/runtime/Clock.h"
#include "platform/runtime/OleDate.h"
#include "qbsim/tests/SimTestSupport.h"

using namespace QbSimTest;
using platform::xml::ChildText;

namespace {

// A company file and a client connected to it, with helpers that build the qbXML requests the
// tests below send. The struct is an aggregate, so Books b makes a new company, while Books
// b{path} opens the file at that path and NewCompany is not called.
struct Books {
  // Declared before c because members are initialised in order of declaration and the client is
  // built from this path.
  std::string path = NewCompany();
  Client c{path};
  // Wraps the body in the request and record elements for the type, so "Vendor" gives VendorAddRq
  // around VendorAdd. The string that comes back is the new record's id: callers pass it on as a
  // ListID for names, accounts and items and as a TxnID for transactions.
  std::string Add(const std::string& type, const std::string& body) {
    return Added(c, "<" + type + "AddRq><" + type + "Add>" + body + "</" + type + "Add></" + type + "AddRq>");
  }
  // Points at a record by ListID, which goes on working after a rename. Where the tests know a
  // record by name instead, they write the FullName element out by hand.
  static std::string Ref(const char* el, const std::string& id) {
    return std::string("<") + el + "><ListID>" + id + "</ListID></" + el + ">";
  }
  // One line of the item "Work", so a test has to add that item before it calls this. The invoice
  // names no receivables account.
  std::string Invoice(const std::string& customer, const char* amount) {
    return Add("Invoice", Ref("CustomerRef", customer) +
                              "<InvoiceLineAdd><ItemRef><FullName>Work</FullName></ItemRef><Amount>" + amount +
                              "</Amount></InvoiceLineAdd>");
  }
  // Queries one record by id and returns it as a document of its own. Pass "TxnID" as idTag for a
  // transaction, and lines as true when the caller needs its line elements, for instance to read a
  // TxnLineID.
  pugi::xml_document Record(const std::string& type, const std::string& id, const char* idTag = "ListID",
                            bool lines = false) {
    pugi::xml_document d;
    Response r(c.Send("<" + type + "QueryRq><" + idTag + ">" + id + "</" + idTag + ">" +
                      (lines ? "<IncludeLineItems>true</IncludeLineItems>" : "") + "</" + type + "QueryRq>"));
    // The record is copied out because r, which holds the response, ends with this function.
    // Callers in turn keep the returned document in a variable for as long as they use nodes from
    // it.
    d.append_copy(r.Rs().first_child());
    return d;
  }
  // A modify with the record's current edit sequence.
  int Mod(const std::string& type, const std::string& id, const std::string& change) {
    // Customers, accounts and items are looked up by ListID and whatever else is passed by TxnID,
    // so another list type needs adding here before Mod can change it.
    const char* idTag = type == "Customer" || type == "Account" || type.starts_with("Item") ? "ListID" : "TxnID";
    // The sequence is read afresh just before the change, so a record that an earlier step
    // modified can be modified again without the test keeping track of its sequence.
    auto now = Record(type, id, idTag);
    std::string seq = ChildText(now.document_element(), "EditSequence");
    Response r(c.Send("<" + type + "ModRq><" + type + "Mod><" + idTag + ">" + id + "</" + idTag + "><EditSequence>" +
                      seq + "</EditSequence>" + change + "</" + type + "Mod></" + type + "ModRq>"));
    // The status is returned rather than checked, so callers compare it with 0 themselves.
    return r.Status();
  }
  // The word in what goes into both element names: "Del" with "Bill" sends TxnDelRq holding
  // TxnDelType Bill, and "Void" sends TxnVoidRq holding TxnVoidType. The result is the response's
  // status, 0 on success.
  int Txn(const char* what, const std::string& type, const std::string& id) {
    Response r(c.Send(std::string("<Txn") + what + "Rq><Txn" + what + "Type>" + type + "</Txn" + what + "Type><TxnID>" +
                      id + "</TxnID></Txn" + what + "Rq>"));
    return r.Status();
  }
  // "Balance/TotalBalance" of a customer, "Balance" of a vendor.
  std::string Balances(const std::string& type, const std::string& id) {
    // The lookup goes by ListID, Record's default, so this serves list records only. An account
    // has a TotalBalance too and reads like a customer, such as "5000.00/5000.00".
    auto d = Record(type, id);
    auto ret = d.document_element();
    std::string out = ChildText(ret, "Balance");
    if (ret.child("TotalBalance")) out += "/" + ChildText(ret, "TotalBalance");
    return out;
  }
  // The two fields a modification would change, joined so that one comparison covers both. Tests
  // take the stamp before their transactions and compare it afterwards.
  std::string Stamp(const std::string& type, const std::string& id) {
    auto d = Record(type, id);
    return ChildText(d.document_element(), "TimeModified") + " " + ChildText(d.document_element(), "EditSequence");
  }
};

}  // namespace

TEST(QbSimBalances, TransactionsMoveTheirNamesBalancesWithoutModifyingThem) {
  // The names and accounts are created on 1 May and the transactions entered on 2 May. Without the
  // gap a record wrongly stamped by a transaction could carry the same TimeModified as before, and
  // the query from 2 May further down could not tell setup from change.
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
  // Taken after the last setup request, since these are the values that have to survive every step
  // below.
  const std::string parentStamp = b.Stamp("Customer", parent), jobStamp = b.Stamp("Customer", job),
                    vendorStamp = b.Stamp("Vendor", vendor);
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 2, 9, 0, 0));

  // Filled in by the steps and read by later ones through the lambdas' reference captures, so the
  // steps work only in the order listed.
  std::string inv1, inv2, payment, bill, billPayment;
  // One change and the balances expected once it is done. The figures are running totals, not
  // differences, so a step put in or taken out shifts the expectations of those after it.
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* parent;  // Balance/TotalBalance after the step
    const char* job;
    const char* vendor;
  };
  // The first two steps show how a total builds up. The job's 100.00 reaches Moreau's TotalBalance
  // but not its own Balance, and Moreau's own 40.00 then makes that 40.00/140.00 while the job
  // stays as it was.
  const Step steps[] = {
      {"an invoice for the job", [&] { inv1 = b.Invoice(job, "100.00"); }, "0.00/100.00", "100.00/100.00", "0.00"},
      {"an invoice for the parent", [&] { inv2 = b.Invoice(parent, "40.00"); }, "40.00/140.00", "100.00/100.00",
       "0.00"},
      {"a payment of the job's invoice, 30 unused",
       [&] {
         // The payment lowers the job's balance by its whole 130.00, not just the 100.00 applied:
         // 100.00 - 130.00 = -30.00. Moreau's total follows, 40.00 - 30.00 = 10.00.
         payment = b.Add("ReceivePayment", Books::Ref("CustomerRef", job) +
                                               "<TotalAmount>130.00</TotalAmount><AppliedToTxnAdd><TxnID>" + inv1 +
                                               "</TxnID><PaymentAmount>100.00</PaymentAmount></AppliedToTxnAdd>");
       },
       "40.00/10.00", "-30.00/-30.00", "0.00"},
      {"a credit memo for the parent",
       [&] {
         // A credit memo counts against the balance though it is applied to nothing: 40.00 - 15.00
         // = 25.00, and with the job's -30.00 the total is -5.00.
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
         // Only the split changes, so no balance may move. The first invoice now has 40.00 open
         // and the payment 70.00 unused, and 40.00 - 70.00 is the same -30.00 as before.
         ASSERT_EQ(b.Mod("ReceivePayment", payment,
                         "<AppliedToTxnMod><TxnID>" + inv1 + "</TxnID><PaymentAmount>60.00</PaymentAmount></AppliedToTxnMod>"),
                   0);
       },
       "-15.00/-45.00", "-30.00/-30.00", "0.00"},
      {"the payment deleted", [&] { ASSERT_EQ(b.Txn("Del", "ReceivePayment", payment), 0); }, "-15.00/85.00",
       "100.00/100.00", "0.00"},
      {"a bill",
       [&] {
         // From here on the vendor's balance moves while the customers' figures must stay still,
         // which shows that payables do not leak into receivables.
         bill = b.Add("Bill", Books::Ref("VendorRef", vendor) +
                                  "<ExpenseLineAdd><AccountRef><FullName>Rent</FullName></AccountRef><Amount>200.00"
                                  "</Amount></ExpenseLineAdd>");
       },
       "-15.00/85.00", "100.00/100.00", "200.00"},
      {"a bill payment of 150",
       [&] {
         // The vendor is owed 200.00 - 150.00 = 50.00. The next step voids this payment, which
         // brings the 200.00 back, and the bill is deleted after that, with no live payment
         // applied to it.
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
    // An ASSERT that fails inside a step leaves only its lambda, so the checks below still run and
    // the loop goes on. The first "after ..." message in the output is therefore the one to look
    // at.
    s.act();
    EXPECT_EQ(b.Balances("Customer", parent), s.parent) << "after " << s.what;
    EXPECT_EQ(b.Balances("Customer", job), s.job) << "after " << s.what;
    EXPECT_EQ(b.Balances("Vendor", vendor), s.vendor) << "after " << s.what;
  }
  // The balances have moved many times by now, and yet the records must read as they did before
  // the first step.
  EXPECT_EQ(b.Stamp("Customer", parent), parentStamp);
  EXPECT_EQ(b.Stamp("Customer", job), jobStamp);
  EXPECT_EQ(b.Stamp("Vendor", vendor), vendorStamp);
  // Both queries go in one message and their statuses are read by position. Status 1 is the answer
  // to a query that finds no matching record, so it is the result wanted here, not an error.
  Response since(b.c.Send("<CustomerQueryRq><FromModifiedDate>2023-05-02T00:00:00</FromModifiedDate></CustomerQueryRq>"
                          "<VendorQueryRq><FromModifiedDate>2023-05-02T00:00:00</FromModifiedDate></VendorQueryRq>"));
  EXPECT_EQ(since.Status(0), 1) << "no customer counts as modified";
  EXPECT_EQ(since.Status(1), 1) << "no vendor counts as modified";

  // The job moved under another customer takes its total along; the job
  // itself is modified by the move, its old and new parents are not.
  ASSERT_EQ(b.Mod("Customer", job, Books::Ref("ParentRef", other)), 0);
  // The job's 100.00 leaves Moreau's total, 85.00 - 100.00 = -15.00, and joins Okafor's. Neither
  // customer's own Balance changes, since no transaction changed its name.
  EXPECT_EQ(b.Balances("Customer", parent), "-15.00/-15.00");
  EXPECT_EQ(b.Balances("Customer", other), "0.00/100.00");
  EXPECT_EQ(b.Balances("Customer", job), "100.00/100.00");
  EXPECT_EQ(b.Stamp("Customer", parent), parentStamp);
}

namespace {

// The accounts a test watches, by a short label, and how their balances read.
struct Chart {
  // Held by reference, so the Books must outlive the chart.
  Books& b;
  // The order of adding is the order in which Balances lists the accounts, so the expected strings
  // depend on it.
  std::vector<std::pair<std::string, std::string>> watched;  // label, ListID
  // Adds an account, below a parent if one is given, and watches it unless the label is empty.
  // Watching goes by ListID, so an account renamed later keeps its label.
  std::string Add(const std::string& label, const std::string& name, const char* type, const std::string& parent = {}) {
    std::string id = b.Add("Account", "<Name>" + name + "</Name>" + (parent.empty() ? "" : Books::Ref("ParentRef", parent)) +
                                          "<AccountType>" + type + "</AccountType>");
    if (!label.empty()) watched.emplace_back(label, id);
    return id;
  }
  // "Label Balance" of every watched account whose balances are not nought,
  // "Label Balance/TotalBalance" where the two differ.
  std::string Balances() {
    std::string out;
    for (const auto& [label, id] : watched) {
      auto d = b.Record("Account", id);
      std::string own = ChildText(d.document_element(), "Balance"), total = ChildText(d.document_element(), "TotalBalance");
      // Both figures must be nought for an account to be left out. A parent with nothing of its
      // own but a sub-account in use still shows, as in "Sales 0.00/100.00".
      if (own == "0.00" && total == "0.00") continue;
      out += (out.empty() ? "" : ", ") + label + " " + own + (own == total ? "" : "/" + total);
    }
    return out;
  }
  // Debits less credits of every account's own balance: nought while the
  // books balance.
  std::string Unbalanced() {
    // Asks for the whole chart rather than the watched accounts, so a posting that went to an
    // unwatched account is counted too.
    Response r(b.c.Send("<AccountQueryRq/>"));
    platform::Currency sum;
    for (auto a : platform::xml::ChildElements(r.Rs())) {
      // The own Balance is summed and not TotalBalance, which would count a sub-account again in
      // each account above it. A balance that cannot be parsed counts as nought.
      auto own = platform::Currency::Parse(ChildText(a, "Balance")).value_or(platform::Currency());
      const std::string type = ChildText(a, "AccountType");
      // These types report a credit balance as a positive figure, so their sign is turned before
      // adding. After a 100.00 invoice the receivables give +100.00 and the income account
      // -100.00, which sum to 0.00. A type not named here counts as a debit, so a test that uses
      // another credit type has to add it.
      const bool credit = type == "Income" || type == "AccountsPayable" || type == "CreditCard" || type == "Equity" ||
                          type == "OtherCurrentLiability";
      sum += credit ? -own : own;
    }
    return sum.ToFixed(2);
  }
  // TimeModified and EditSequence of every account.
  std::string Stamps() {
    // One line an account, with its ListID, in the order the query returns them. Comparing the
    // whole text also catches an account that a transaction added or removed.
    std::string out;
    Response r(b.c.Send("<AccountQueryRq/>"));
    for (auto a : platform::xml::ChildElements(r.Rs()))
      out += ChildText(a, "ListID") + " " + ChildText(a, "TimeModified") + " " + ChildText(a, "EditSequence") + "\n";
    return out;
  }
};

// The body of a two-line journal entry, debit first, with the same amount on both sides so that it
// balances. The entity goes on one line only: on the debit when charging a customer on
// receivables, on the credit when owing a vendor on payables.
std::string Journal(const std::string& debitAccount, const std::string& creditAccount, const char* amount,
                    const std::string& entity, bool entityOnDebit) {
  auto line = [&](const char* side, const std::string& account, bool named) {
    return std::string("<Journal") + side + "Line>" + Books::Ref("AccountRef", account) + "<Amount>" + amount +
           "</Amount>" + (named ? Books::Ref("EntityRef", entity) : "") + "</Journal" + side + "Line>";
  };
  return line("Debit", debitAccount, entityOnDebit) + line("Credit", creditAccount, !entityOnDebit);
}

}  // namespace

TEST(QbSimBalances, TransactionsPostToTheirAccountsWithoutModifyingThem) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 1, 9, 0, 0));
  Books b;
  // The chart adds its accounts through b and starts out watching none.
  Chart chart{b, {}};
  const std::string ar = chart.Add("AR", "Accounts Receivable", "AccountsReceivable");
  const std::string funds = chart.Add("UF", "Undeposited Funds", "OtherCurrentAsset");
  const std::string checking = chart.Add("Checking", "Checking", "Bank");
  const std::string ap = chart.Add("AP", "Accounts Payable", "AccountsPayable");
  const std::string visa = chart.Add("Visa", "Company Visa", "CreditCard");
  const std::string sales = chart.Add("Sales", "Sales", "Income");
  // Services lies under Sales, and Rent under Expenses, so that a posting to the lower account
  // must show in the upper one's total but not in its own balance.
  const std::string services = chart.Add("Services", "Services", "Income", sales);
  const std::string expenses = chart.Add("Expenses", "Expenses", "Expense");
  const std::string rent = chart.Add("Rent", "Rent", "Expense", expenses);
  const std::string overhead = chart.Add("Overhead", "Overhead", "Expense");
  // Work posts to the sub-account and Goods to Sales itself. The step that turns a Goods line into
  // Work depends on this difference.
  b.Add("ItemService", "<Name>Work</Name><SalesOrPurchase>" + Books::Ref("AccountRef", services) + "</SalesOrPurchase>");
  b.Add("ItemNonInventory", "<Name>Goods</Name><SalesOrPurchase>" + Books::Ref("AccountRef", sales) + "</SalesOrPurchase>");
  const std::string parent = b.Add("Customer", "<Name>Moreau</Name>");
  const std::string job = b.Add("Customer", "<Name>Kitchen</Name>" + Books::Ref("ParentRef", parent));
  const std::string vendor = b.Add("Vendor", "<Name>Lumber Yard</Name>");
  // Taken once the accounts, items and names all exist and before the clock moves on, so that
  // whatever differs at the end comes from the transactions.
  const std::string stamps = chart.Stamps();
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 2, 9, 0, 0));

  auto line = [](const char* item, const char* amount) {
    return std::string("<InvoiceLineAdd><ItemRef><FullName>") + item + "</FullName></ItemRef><Amount>" + amount +
           "</Amount></InvoiceLineAdd>";
  };
  auto expense = [](const std::string& account, const char* amount) {
    return "<ExpenseLineAdd>" + Books::Ref("AccountRef", account) + "<Amount>" + amount + "</Amount></ExpenseLineAdd>";
  };
  // The TxnLineID of a journal entry's line of one side.
  auto journalLine = [&](const std::string& id, const char* side) {
    // The lines are asked for because a modify names the line it changes by its TxnLineID, which
    // the test does not otherwise know. With side "JournalDebitLine" this gives the id of the
    // first debit line.
    auto d = b.Record("JournalEntry", id, "TxnID", true);
    return ChildText(d.document_element().child(side), "TxnLineID");
  };
  std::string inv1, inv2, payment, bill, check, je1, je2;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* accounts;  // the watched accounts' balances after the step
    const char* names;     // Moreau, Kitchen and Lumber Yard's
  };
  const Step steps[] = {
      {"an invoice of a service for the job", [&] { inv1 = b.Add("Invoice", Books::Ref("CustomerRef", job) + line("Work", "100.00")); },
       "AR 100.00, Sales 0.00/100.00, Services 100.00", "0.00/100.00 100.00/100.00 0.00"},
      {"an invoice of goods for the parent",
       [&] { inv2 = b.Add("Invoice", Books::Ref("CustomerRef", parent) + line("Goods", "40.00")); },
       "AR 140.00, Sales 40.00/140.00, Services 100.00", "40.00/140.00 100.00/100.00 0.00"},
      {"the job's invoice paid into undeposited funds",
       [&] {
         // The money goes to undeposited funds, not the bank: receivables fall from 140.00 to
         // 40.00 and UF rises by 100.00. Income was booked by the invoice and must not move again.
         payment = b.Add("ReceivePayment", Books::Ref("CustomerRef", job) + "<TotalAmount>100.00</TotalAmount>" +
                                               Books::Ref("DepositToAccountRef", funds) + "<AppliedToTxnAdd><TxnID>" +
                                               inv1 + "</TxnID><PaymentAmount>100.00</PaymentAmount></AppliedToTxnAdd>");
       },
       "AR 40.00, UF 100.00, Sales 40.00/140.00, Services 100.00", "40.00/40.00 0.00/0.00 0.00"},
      {"the payment deposited in the bank",
       [&] {
         // The deposit moves the payment it names from UF to Checking. UF is then nought and drops
         // out of the string, and the customers' balances do not change, since receivables are not
         // touched.
         b.Add("Deposit", Books::Ref("DepositToAccountRef", checking) + "<DepositLineAdd><PaymentTxnID>" + payment +
                              "</PaymentTxnID></DepositLineAdd>");
       },
       "AR 40.00, Checking 100.00, Sales 40.00/140.00, Services 100.00", "40.00/40.00 0.00/0.00 0.00"},
      {"a bill for rent",
       [&] { bill = b.Add("Bill", Books::Ref("VendorRef", vendor) + expense(rent, "200.00")); },
       "AR 40.00, Checking 100.00, AP 200.00, Sales 40.00/140.00, Services 100.00, Expenses 0.00/200.00, Rent 200.00",
       "40.00/40.00 0.00/0.00 200.00"},
      {"150 of the bill paid from the bank",
       [&] {
         // The payment lowers the bank and the payables by 150.00 each: Checking goes from 100.00
         // to -50.00 and AP from 200.00 to 50.00. Rent keeps its 200.00, because the bill has
         // already booked the expense.
         b.Add("BillPaymentCheck", Books::Ref("PayeeEntityRef", vendor) + Books::Ref("BankAccountRef", checking) +
                                       "<AppliedToTxnAdd><TxnID>" + bill +
                                       "</TxnID><PaymentAmount>150.00</PaymentAmount></AppliedToTxnAdd>");
       },
       "AR 40.00, Checking -50.00, AP 50.00, Sales 40.00/140.00, Services 100.00, Expenses 0.00/200.00, Rent 200.00",
       "40.00/40.00 0.00/0.00 50.00"},
      {"a check for rent",
       [&] {
         // The check names the vendor but posts straight to Rent, not to payables, so the vendor's
         // balance stays at 50.00 while Checking falls by 30.00.
         check = b.Add("Check", Books::Ref("AccountRef", checking) + Books::Ref("PayeeEntityRef", vendor) +
                                    expense(rent, "30.00"));
       },
       "AR 40.00, Checking -80.00, AP 50.00, Sales 40.00/140.00, Services 100.00, Expenses 0.00/230.00, Rent 230.00",
       "40.00/40.00 0.00/0.00 50.00"},
      {"a card charge",
       [&] { b.Add("CreditCardCharge", Books::Ref("AccountRef", visa) + expense(expenses, "25.00")); },
       "AR 40.00, Checking -80.00, AP 50.00, Visa 25.00, Sales 40.00/140.00, Services 100.00, Expenses 25.00/255.00, "
       "Rent 230.00",
       "40.00/40.00 0.00/0.00 50.00"},
      {"a journal entry charging the job on receivables",
       [&] { je1 = b.Add("JournalEntry", Journal(ar, services, "70.00", job, true)); },
       "AR 110.00, Checking -80.00, AP 50.00, Visa 25.00, Sales 40.00/210.00, Services 170.00, Expenses 25.00/255.00, "
       "Rent 230.00",
       "40.00/110.00 70.00/70.00 50.00"},
      {"a journal entry owing the vendor on payables",
       [&] { je2 = b.Add("JournalEntry", Journal(rent, ap, "40.00", vendor, false)); },
       "AR 110.00, Checking -80.00, AP 90.00, Visa 25.00, Sales 40.00/210.00, Services 170.00, Expenses 25.00/295.00, "
       "Rent 270.00",
       "40.00/110.00 70.00/70.00 90.00"},
      {"the first journal entry moved to the parent, 90",
       [&] {
         // Both lines go in one request with the new amount, so the entry still balances. The old
         // 70.00 has to come off Kitchen and the new 90.00 go on Moreau, 40.00 + 90.00 = 130.00,
         // while receivables move by the difference alone, from 110.00 to 130.00.
         ASSERT_EQ(b.Mod("JournalEntry", je1,
                         "<JournalLineMod><TxnLineID>" + journalLine(je1, "JournalDebitLine") +
                             "</TxnLineID><JournalLineType>Debit</JournalLineType><Amount>90.00</Amount>" +
                             Books::Ref("EntityRef", parent) + "</JournalLineMod><JournalLineMod><TxnLineID>" +
                             journalLine(je1, "JournalCreditLine") +
                             "</TxnLineID><JournalLineType>Credit</JournalLineType><Amount>90.00</Amount></JournalLineMod>"),
                   0);
       },
       "AR 130.00, Checking -80.00, AP 90.00, Visa 25.00, Sales 40.00/230.00, Services 190.00, Expenses 25.00/295.00, "
       "Rent 270.00",
       "130.00/130.00 0.00/0.00 90.00"},
      {"the goods invoice made a service of 50",
       [&] {
         // The invoice's item and amount change together. Sales loses its own 40.00, Services goes
         // from 190.00 to 240.00, and receivables from 130.00 - 40.00 + 50.00 to 140.00. An update
         // that changed just the amounts and not the accounts would fail here.
         auto d = b.Record("Invoice", inv2, "TxnID", true);
         const std::string lineId = ChildText(d.document_element().child("InvoiceLineRet"), "TxnLineID");
         ASSERT_EQ(b.Mod("Invoice", inv2,
                         "<InvoiceLineMod><TxnLineID>" + lineId +
                             "</TxnLineID><ItemRef><FullName>Work</FullName></ItemRef><Amount>50.00</Amount></InvoiceLineMod>"),
                   0);
       },
       "AR 140.00, Checking -80.00, AP 90.00, Visa 25.00, Sales 0.00/240.00, Services 240.00, Expenses 25.00/295.00, "
       "Rent 270.00",
       "140.00/140.00 0.00/0.00 90.00"},
      {"that invoice voided", [&] { ASSERT_EQ(b.Txn("Void", "Invoice", inv2), 0); },
       "AR 90.00, Checking -80.00, AP 90.00, Visa 25.00, Sales 0.00/190.00, Services 190.00, Expenses 25.00/295.00, "
       "Rent 270.00",
       "90.00/90.00 0.00/0.00 90.00"},
      {"the payables journal entry deleted", [&] { ASSERT_EQ(b.Txn("Del", "JournalEntry", je2), 0); },
       "AR 90.00, Checking -80.00, AP 50.00, Visa 25.00, Sales 0.00/190.00, Services 190.00, Expenses 25.00/255.00, "
       "Rent 230.00",
       "90.00/90.00 0.00/0.00 50.00"},
      {"the check deleted", [&] { ASSERT_EQ(b.Txn("Del", "Check", check), 0); },
       "AR 90.00, Checking -50.00, AP 50.00, Visa 25.00, Sales 0.00/190.00, Services 190.00, Expenses 25.00/225.00, "
       "Rent 200.00",
       "90.00/90.00 0.00/0.00 50.00"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(chart.Balances(), s.accounts) << "after " << s.what;
    EXPECT_EQ(b.Balances("Customer", parent) + " " + b.Balances("Customer", job) + " " + b.Balances("Vendor", vendor),
              s.names)
        << "after " << s.what;
    // Checked after each step, so a change that posts one side and misses the other is caught
    // where it happens, even on an account the strings do not show.
    EXPECT_EQ(chart.Unbalanced(), "0.00") << "after " << s.what;
  }
  // Besides the stamps, the query below asks the same question the way a client would, by
  // modification date. Its status 1 means no account was found.
  EXPECT_EQ(chart.Stamps(), stamps) << "no account counts as modified";
  Response since(b.c.Send("<AccountQueryRq><FromModifiedDate>2023-05-02T00:00:00</FromModifiedDate></AccountQueryRq>"));
  EXPECT_EQ(since.Status(), 1);

  // A sub-account moved takes its total to its new parent; only it counts
  // as modified. Receivables renamed still take the invoices that name no
  // receivables account.
  const std::string expensesStamp = b.Stamp("Account", expenses), overheadStamp = b.Stamp("Account", overhead);
  // Rent's 200.00 leaves the total of Expenses, 225.00 - 200.00 = 25.00, which now equals its own
  // balance and so prints without a slash. Overhead shows 0.00/200.00.
  ASSERT_EQ(b.Mod("Account", rent, Books::Ref("ParentRef", overhead)), 0);
  EXPECT_EQ(chart.Balances(),
            "AR 90.00, Checking -50.00, AP 50.00, Visa 25.00, Sales 0.00/190.00, Services 190.00, Expenses 25.00, "
            "Rent 200.00, Overhead 0.00/200.00");
  EXPECT_EQ(b.Stamp("Account", expenses), expensesStamp);
  EXPECT_EQ(b.Stamp("Account", overhead), overheadStamp);
  ASSERT_EQ(b.Mod("Account", ar, "<Name>Receivables</Name>"), 0);
  // The 10.00 must land on the renamed account: AR, still the label of that ListID, goes from
  // 90.00 to 100.00. Finding the account by its old name would miss it.
  b.Add("Invoice", Books::Ref("CustomerRef", parent) + line("Work", "10.00"));
  EXPECT_EQ(chart.Balances(),
            "AR 100.00, Checking -50.00, AP 50.00, Visa 25.00, Sales 0.00/200.00, Services 200.00, Expenses 25.00, "
            "Rent 200.00, Overhead 0.00/200.00");
  EXPECT_EQ(chart.Unbalanced(), "0.00");
}

// Balances a company file holds as they stand, from a response read in or
// kept before its transactions' shares were, are where the transactions
// move them from: a change takes off what the transaction left, and no more.
TEST(QbSimBalances, BalancesGivenAsTheyStandAreMovedFromThere) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 1, 9, 0, 0));
  const std::string path = NewCompany();
  const char* stamp = "<TimeCreated>2023-01-01T09:00:00</TimeCreated><TimeModified>2023-01-01T09:00:00</TimeModified>"
                      "<EditSequence>1</EditSequence>";
  // The file is filled before a client opens it. The answer gives the accounts' balances together
  // with a check of 100.00 that they already include, so counting that check again on the way in
  // would give 4900.00 and 1300.00.
  QbSim::ImportResponse(
      path, std::string("<QBXML><QBXMLMsgsRs><AccountQueryRs statusCode=\"0\">"
                        "<AccountRet><ListID>A1</ListID>") + stamp +
                "<Name>Checking</Name><FullName>Checking</FullName><AccountType>Bank</AccountType>"
                "<Balance>5000.00</Balance><TotalBalance>5000.00</TotalBalance></AccountRet>"
                "<AccountRet><ListID>A2</ListID>" + stamp +
                "<Name>Rent</Name><FullName>Rent</FullName><AccountType>Expense</AccountType>"
                "<Balance>1200.00</Balance><TotalBalance>1200.00</TotalBalance></AccountRet>"
                "</AccountQueryRs><CheckQueryRs statusCode=\"0\"><CheckRet><TxnID>T1</TxnID>" + stamp +
                "<AccountRef><ListID>A1</ListID><FullName>Checking</FullName></AccountRef><TxnDate>2023-01-01</TxnDate>"
                "<Amount>100.00</Amount><ExpenseLineRet><TxnLineID>L1</TxnLineID><AccountRef><ListID>A2</ListID>"
                "<FullName>Rent</FullName></AccountRef><Amount>100.00</Amount></ExpenseLineRet></CheckRet>"
                "</CheckQueryRs></QBXMLMsgsRs></QBXML>");
  std::string check;
  {
    // This block ends the life of b and its client before the file is opened directly with SQLite
    // below.
    Books b{path};
    auto balances = [&] { return b.Balances("Account", "A1") + " " + b.Balances("Account", "A2"); };
    EXPECT_EQ(balances(), "5000.00/5000.00 1200.00/1200.00") << "the answer's balances count its check already";
    // The check goes from 100.00 to 150.00, so the accounts may move by 50.00 and no more: 5000.00
    // - 50.00 = 4950.00 and 1200.00 + 50.00 = 1250.00. Posting the whole new amount would give
    // 4850.00.
    ASSERT_EQ(b.Mod("Check", "T1", "<ExpenseLineMod><TxnLineID>L1</TxnLineID><Amount>150.00</Amount></ExpenseLineMod>"), 0);
    EXPECT_EQ(balances(), "4950.00/4950.00 1250.00/1250.00");
    // A new check had no share in the balances given, so its full 10.00 counts.
    check = b.Add("Check", Books::Ref("AccountRef", "A1") +
                               "<ExpenseLineAdd><AccountRef><ListID>A2</ListID></AccountRef><Amount>10.00</Amount>"
                               "</ExpenseLineAdd>");
    EXPECT_EQ(balances(), "4940.00/4940.00 1260.00/1260.00");
  }
  // A file whose transactions' shares were never kept: they are counted from
  // its balances as they stand when it is first opened.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The DROP fails if the file holds no kept_shares table, so this assertion also shows that the
    // first client did keep the shares there.
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE kept_shares; UPDATE meta SET value='3' WHERE key='indexes'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // Closed before the client below opens the same file.
    sqlite3_close(db);
  }
  Books b{path};
  // The first check leaves with its changed amount, 150.00, and the second with 10.00: 4940.00 +
  // 160.00 = 5100.00 and 1260.00 - 160.00 = 1100.00. That is where the accounts would stand had
  // neither check been entered: 5000.00 + 100.00 and 1200.00 - 100.00.
  ASSERT_EQ(b.Txn("Del", "Check", "T1"), 0);
  ASSERT_EQ(b.Txn("Void", "Check", check), 0);
  EXPECT_EQ(b.Balances("Account", "A1") + " " + b.Balances("Account", "A2"), "5100.00/5100.00 1100.00/1100.00");
}

// The quantities QuickBooks keeps on its inventory items the same way: the
// quantity on hand and its moving average cost, the quantity on order and on
// sales order follow the purchases, sales, adjustments, builds and orders
// entered, changed, voided and deleted, and no item counts as modified.
TEST(QbSimBalances, StockMovesItsItemsQuantitiesWithoutModifyingThem) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 1, 9, 0, 0));
  Books b;
  b.Add("Account", "<Name>Sales</Name><AccountType>Income</AccountType>");
  b.Add("Account", "<Name>COGS</Name><AccountType>CostOfGoodsSold</AccountType>");
  b.Add("Account", "<Name>Stock</Name><AccountType>OtherCurrentAsset</AccountType>");
  b.Add("Account", "<Name>Checking</Name><AccountType>Bank</AccountType>");
  const std::string accounts = "<IncomeAccountRef><FullName>Sales</FullName></IncomeAccountRef>"
                               "<COGSAccountRef><FullName>COGS</FullName></COGSAccountRef>"
                               "<AssetAccountRef><FullName>Stock</FullName></AssetAccountRef>";
  // Opens with 10 on hand worth 50.00, which makes the average cost 5.00. The kit below takes 2 of
  // this part and starts with none on hand.
  const std::string part = b.Add("ItemInventory", "<Name>Part</Name>" + accounts +
                                                      "<QuantityOnHand>10</QuantityOnHand><TotalValue>50.00</TotalValue>");
  const std::string kit = b.Add("ItemInventoryAssembly", "<Name>Kit</Name>" + accounts +
                                                             "<ItemInventoryAssemblyLine>" + Books::Ref("ItemInventoryRef", part) +
                                                             "<Quantity>2</Quantity></ItemInventoryAssemblyLine>");
  const std::string customer = b.Add("Customer", "<Name>Moreau</Name>");
  const std::string vendor = b.Add("Vendor", "<Name>Lumber Yard</Name>");
  const std::string partStamp = b.Stamp("ItemInventory", part), kitStamp = b.Stamp("ItemInventoryAssembly", kit);
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 2, 9, 0, 0));

  // The price's element is passed in because it differs by transaction: item lines of bills and
  // checks carry a Cost, the sales and order lines a Rate.
  auto line = [](const char* tag, const std::string& item, const char* qty, const char* price, const char* priceTag) {
    return std::string("<") + tag + ">" + Books::Ref("ItemRef", item) + "<Quantity>" + qty + "</Quantity><" + priceTag +
           ">" + price + "</" + priceTag + "></" + tag + ">";
  };
  // The line's name is that of the response, such as ItemLineRet, whereas the modify that uses the
  // id sends ItemLineMod.
  auto firstLine = [&](const std::string& type, const std::string& id, const char* lineName) {
    Response r(b.c.Send("<" + type + "QueryRq><TxnID>" + id + "</TxnID><IncludeLineItems>true</IncludeLineItems></" +
                        type + "QueryRq>"));
    return ChildText(r.Rs().first_child().child(lineName), "TxnLineID");
  };
  std::string bill, invoice, build, order;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* part;  // QuantityOnHand AverageCost QuantityOnOrder QuantityOnSalesOrder after the step
    const char* kit;
  };
  const Step steps[] = {
      {"the opening stock", [] {}, "10 5.00 0 0", "0 0.00 0 0"},
      {"a bill of 10 at 8.00",
       [&] { bill = b.Add("Bill", Books::Ref("VendorRef", vendor) + line("ItemLineAdd", part, "10", "8.00", "Cost")); },
       "20 6.50 0 0", "0 0.00 0 0"},
      {"an invoice of 5",
       [&] {
         invoice = b.Add("Invoice", Books::Ref("CustomerRef", customer) + line("InvoiceLineAdd", part, "5", "20.00", "Rate"));
       },
       "15 6.50 0 0", "0 0.00 0 0"},
      {"a sales receipt of 3",
       [&] { b.Add("SalesReceipt", Books::Ref("CustomerRef", customer) + line("SalesReceiptLineAdd", part, "3", "20.00", "Rate")); },
       "12 6.50 0 0", "0 0.00 0 0"},
      {"a credit memo returning 1",
       [&] { b.Add("CreditMemo", Books::Ref("CustomerRef", customer) + line("CreditMemoLineAdd", part, "1", "20.00", "Rate")); },
       "13 6.50 0 0", "0 0.00 0 0"},
      {"the bill's line changed to 6",
       [&] {
         // Four fewer bought at 8.00: the 13 on hand are worth 84.50, less 32.00 leaves 52.50 for
         // 9, an average of 5.83333. The modify gives just the quantity, so the line's cost must
         // be kept.
         ASSERT_EQ(b.Mod("Bill", bill, "<ItemLineMod><TxnLineID>" + firstLine("Bill", bill, "ItemLineRet") +
                                           "</TxnLineID><Quantity>6</Quantity></ItemLineMod>"),
                   0);
       },
       "9 5.83333 0 0", "0 0.00 0 0"},
      {"an adjustment to 12 on hand",
       [&] {
         // NewQuantity is the count to end up with, not a difference, so 9 becomes 12. The added 3
         // are valued at the present average, which does not move.
         b.Add("InventoryAdjustment", "<AccountRef><FullName>COGS</FullName></AccountRef><InventoryAdjustmentLineAdd>" +
                                          Books::Ref("ItemRef", part) +
                                          "<QuantityAdjustment><NewQuantity>12</NewQuantity></QuantityAdjustment>"
                                          "</InventoryAdjustmentLineAdd>");
       },
       "12 5.83333 0 0", "0 0.00 0 0"},
      {"a build of 2 kits",
       [&] {
         // Two kits use 4 parts, so the parts fall from 12 to 8. A kit costs 2 x 5.83333 =
         // 11.66666, worked out from the average as kept to five places, which is why it does not
         // end in 7.
         build = b.Add("BuildAssembly", Books::Ref("ItemInventoryAssemblyRef", kit) + "<QuantityToBuild>2</QuantityToBuild>");
       },
       "8 5.83333 0 0", "2 11.66666 0 0"},
      {"a purchase order of 7",
       [&] { order = b.Add("PurchaseOrder", Books::Ref("VendorRef", vendor) + line("PurchaseOrderLineAdd", part, "7", "8.00", "Rate")); },
       "8 5.83333 7 0", "2 11.66666 0 0"},
      {"a sales order of 2 kits",
       [&] { b.Add("SalesOrder", Books::Ref("CustomerRef", customer) + line("SalesOrderLineAdd", kit, "2", "50.00", "Rate")); },
       "8 5.83333 7 0", "2 11.66666 0 2"},
      {"the invoice voided", [&] { ASSERT_EQ(b.Txn("Void", "Invoice", invoice), 0); }, "13 5.83333 7 0",
       "2 11.66666 0 2"},
      {"the build deleted", [&] { ASSERT_EQ(b.Txn("Del", "BuildAssembly", build), 0); }, "17 5.83333 7 0",
       "0 11.66666 0 2"},
      {"an invoice of 20, more than is on hand",
       [&] { b.Add("Invoice", Books::Ref("CustomerRef", customer) + line("InvoiceLineAdd", part, "20", "20.00", "Rate")); },
       "-3 5.83333 7 0", "0 11.66666 0 2"},
      {"a check for 5 at 9.00 while none is on hand",
       [&] {
         // With nothing on hand there is no stock to average with, so the purchase cost becomes
         // the average: 9.00, and not a figure weighted with the -3 at 5.83333. The quantity is
         // still added up, -3 + 5 = 2.
         b.Add("Check", "<AccountRef><FullName>Checking</FullName></AccountRef>" + Books::Ref("PayeeEntityRef", vendor) +
                            line("ItemLineAdd", part, "5", "9.00", "Cost"));
       },
       "2 9.00 7 0", "0 11.66666 0 2"},
      {"the purchase order's line closed",
       [&] {
         // Nothing was received against the order, and closing its line by hand still takes the
         // full 7 off the quantity on order.
         ASSERT_EQ(b.Mod("PurchaseOrder", order,
                         "<PurchaseOrderLineMod><TxnLineID>" + firstLine("PurchaseOrder", order, "PurchaseOrderLineRet") +
                             "</TxnLineID><IsManuallyClosed>true</IsManuallyClosed></PurchaseOrderLineMod>"),
                   0);
       },
       "2 9.00 0 0", "0 11.66666 0 2"},
  };
  // Joins the four figures in the order the steps list them. The type must fit the item, since an
  // assembly is queried apart from a plain inventory item.
  auto figures = [&](const std::string& type, const std::string& id) {
    auto d = b.Record(type, id);
    auto ret = d.document_element();
    return ChildText(ret, "QuantityOnHand") + " " + ChildText(ret, "AverageCost") + " " +
           ChildText(ret, "QuantityOnOrder") + " " + ChildText(ret, "QuantityOnSalesOrder");
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(figures("ItemInventory", part), s.part) << "after " << s.what;
    EXPECT_EQ(figures("ItemInventoryAssembly", kit), s.kit) << "after " << s.what;
  }
  EXPECT_EQ(b.Stamp("ItemInventory", part), partStamp);
  EXPECT_EQ(b.Stamp("ItemInventoryAssembly", kit), kitStamp);
  // ItemQueryRq covers the various item types at once, so one query answers for both the part and
  // the kit.
  Response since(b.c.Send("<ItemQueryRq><FromModifiedDate>2023-05-02T00:00:00</FromModifiedDate></ItemQueryRq>"));
  EXPECT_EQ(since.Status(0), 1) << "no item counts as modified";
}

// A paid invoice or bill whose lines change keeps its payments applied:
// what is left open, and its name's balance, follow the new lines less what
// was paid.
TEST(QbSimBalances, APaidInvoiceOrBillWhoseLinesChangeKeepsWhatWasPaid) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2023, 5, 1, 9, 0, 0));
  Books b;
  b.Add("Account", "<Name>Sales</Name><AccountType>Income</AccountType>");
  const std::string rent = b.Add("Account", "<Name>Rent</Name><AccountType>Expense</AccountType>");
  const std::string checking = b.Add("Account", "<Name>Checking</Name><AccountType>Bank</AccountType>");
  b.Add("ItemService", "<Name>Work</Name><SalesOrPurchase><AccountRef><FullName>Sales</FullName></AccountRef>"
                       "</SalesOrPurchase>");
  const std::string customer = b.Add("Customer", "<Name>Moreau</Name>");
  const std::string vendor = b.Add("Vendor", "<Name>Lumber Yard</Name>");
  // Reads the named fields of a transaction into one string, parted by blanks and in the order
  // given, so that one comparison checks them together.
  auto open = [&](const char* type, const std::string& id, std::initializer_list<const char*> fields) {
    auto d = b.Record(type, id, "TxnID");
    std::string out;
    for (const char* f : fields) out += (out.empty() ? "" : " ") + ChildText(d.document_element(), f);
    return out;
  };
  // The first line of a kind ("InvoiceLine") given a new amount.
  auto changeLine = [&](const char* type, const std::string& id, const std::string& line, const char* amount) {
    auto d = b.Record(type, id, "TxnID", true);
    const std::string lineId = ChildText(d.document_element().child((line + "Ret").c_str()), "TxnLineID");
    return b.Mod(type, id, "<" + line + "Mod><TxnLineID>" + lineId + "</TxnLineID><Amount>" + amount + "</Amount></" + line +
                               "Mod>");
  };

  const std::string invoice = b.Invoice(customer, "100.00");
  b.Add("ReceivePayment", Books::Ref("CustomerRef", customer) + "<TotalAmount>100.00</TotalAmount><AppliedToTxnAdd><TxnID>" +
                              invoice + "</TxnID><PaymentAmount>100.00</PaymentAmount></AppliedToTxnAdd>");
  // The invoice is fully paid before its line goes up by 20.00, so what is open must be 120.00 -
  // 100.00 = 20.00, and the invoice no longer counts as paid. Opening the whole 120.00 again would
  // mean the payment had been lost.
  ASSERT_EQ(changeLine("Invoice", invoice, "InvoiceLine", "120.00"), 0);
  // AppliedAmount is reported as a negative figure, the amount that payments take off the invoice.
  EXPECT_EQ(open("Invoice", invoice, {"AppliedAmount", "BalanceRemaining", "IsPaid"}), "-100.00 20.00 false");
  EXPECT_EQ(b.Balances("Customer", customer), "20.00/20.00");

  const std::string bill = b.Add("Bill", Books::Ref("VendorRef", vendor) + "<ExpenseLineAdd>" + Books::Ref("AccountRef", rent) +
                                             "<Amount>200.00</Amount></ExpenseLineAdd>");
  const std::string payment =
      b.Add("BillPaymentCheck", Books::Ref("PayeeEntityRef", vendor) + Books::Ref("BankAccountRef", checking) +
                                    "<AppliedToTxnAdd><TxnID>" + bill +
                                    "</TxnID><PaymentAmount>200.00</PaymentAmount></AppliedToTxnAdd>");
  // AmountDue is the bill's full amount and does not fall as it is paid. What is left to pay shows
  // in OpenAmount, so the two are checked side by side.
  EXPECT_EQ(open("Bill", bill, {"AmountDue", "OpenAmount", "IsPaid"}), "200.00 0.00 true");
  ASSERT_EQ(changeLine("Bill", bill, "ExpenseLine", "250.00"), 0);
  EXPECT_EQ(open("Bill", bill, {"AmountDue", "OpenAmount", "IsPaid"}), "250.00 50.00 false");
  EXPECT_EQ(b.Balances("Vendor", vendor), "50.00");
  // Deleting the payment has to open the bill at its new amount: 50.00 + 200.00 = 250.00, not the
  // 200.00 it had when the payment was made.
  ASSERT_EQ(b.Txn("Del", "BillPaymentCheck", payment), 0);
  EXPECT_EQ(open("Bill", bill, {"AmountDue", "OpenAmount", "IsPaid"}), "250.00 250.00 false");
  EXPECT_EQ(b.Balances("Vendor", vendor), "250.00");
}
