/*
 * Runs two checks of one shape, on balances and on item quantities: populate the database, note
 * the figures, enter transactions in the company file, see that the file moved and the database
 * did not, refresh, and see that both agree. Each check reads a record twice, through a Kept
 * function from the company file and a Row function from the table, and compares the two as text,
 * so both must format their figures alike. The run's TableArgs gives a populate when its first
 * argument is false and a refresh when it is true. Whole tables are then compared as well. The
 * transactions stay in the company file afterwards.
 */
#pragma once
// Balances QuickBooks changes without modifying the record, through the
// program on any kind of database: after a populate of the customers, vendors
// and accounts, an invoice for a job, a payment from its parent customer and
// a bill entered in QuickBooks, a journal entry changed and a check deleted
// move the job's Balance, the parent's Balance and TotalBalance, the vendor's
// Balance and the Balance and TotalBalance of the accounts they post to,
// while none of those counts as modified. One refresh of each table brings
// its balance columns to the company file's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/ado/Ado.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {

// How the database's rows and values differ from the company file's in one table.
inline std::string TableDifferences(const std::string& company, platform::ado::Connection& db, const std::string& table) {
  roworacle::Options o;
  o.loaded = {table};
  // One dump serves both comparisons, so rows and values are judged against the same state of the
  // company file.
  const std::string dump = QbSim::Dump(company);
  auto lines = roworacle::Compare(roworacle::FromDump(dump), db, o);
  // Value differences follow the row differences in one list, so an empty result means that
  // neither comparison found any.
  for (auto& d : roworacle::CompareValues(roworacle::ValuesFromDump(dump), db, o)) lines.push_back(d);
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The first record of a type in the company file for which `pick` holds.
inline pugi::xml_node FirstRecord(pugi::xml_document& d, const std::string& company, const std::string& type,
                                  const std::function<bool(pugi::xml_node)>& pick = {}) {
  // The node returned points into `d`: the caller keeps the document alive while it uses the node,
  // and parses nothing else into it meanwhile.
  platform::xml::Parse(d, QbSim::Dump(company, type));
  // The records lie one level below the responses, and each response is searched in turn. Without
  // a `pick`, the first record found is taken.
  for (auto rs : d.document_element().first_child().children())
    for (auto r : rs.children())
      if (!pick || pick(r)) return r;
  // No match gives a null node, which tests false.
  return {};
}

// The balances of one record as the company file has them: "250.00" alone, or "250.00/400.00"
// where the record also carries a TotalBalance. RowBalances builds the same form from the table.
inline std::string KeptBalances(const std::string& company, const std::string& type, const std::string& id) {
  pugi::xml_document d;
  auto r = FirstRecord(d, company, type, [&](pugi::xml_node n) { return platform::xml::ChildText(n, "ListID") == id; });
  std::string out = platform::xml::ChildText(r, "Balance");
  if (r.child("TotalBalance")) out += "/" + platform::xml::ChildText(r, "TotalBalance");
  return out;
}

// The same text as KeptBalances gives, built from the database row.
inline std::string RowBalances(platform::ado::Connection& c, const std::string& table, const std::string& id) {
  auto rs = platform::ado::Recordset::Create();
  // The match is on the lower-case name: "Customer" here would read one column and yield one
  // figure where KeptBalances gives two.
  const bool total = table == "customer" || table == "account";
  // The ID is bound as a parameter, while the table name goes into the statement as it is.
  // shared_from_this needs a connection that a shared_ptr already owns.
  rs->Open("SELECT Balance" + std::string(total ? ", TotalBalance" : "") + " FROM " + table + " WHERE ListID = ?",
           c.shared_from_this(), platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1,
           {platform::Variant(id)});
  // A missing row gets a text that no balance can equal, so it fails the comparison and shows in
  // the message.
  if (rs->Eof()) return "(no row)";
  // Two fixed decimals match the way the file writes amounts, 120 becoming "120.00". NULL stays
  // apart from a balance of 0.00.
  auto money = [](const platform::Variant& v) { return v.IsNull() ? "null" : v.ToCurrency().ToFixed(2); };
  std::string out = money(rs->Fields().Item(0L).Value());
  if (total) out += "/" + money(rs->Fields().Item(1L).Value());
  return out;
}

// A failed ASSERT returns from this function only, which must therefore stay void; the calling
// test goes on after it.
inline void CheckKeptBalances(const std::string& company, const ProgramDatabase& run) {
  using platform::xml::ChildText;
  const char* const tables[] = {"Customer", "Vendor", "Account"};
  // Each search gets a document of its own, because `job`, `entry` and `check` are nodes still
  // read after later searches.
  pugi::xml_document jd, vd, id, ad, ed, cd, rd, bd;
  auto job = FirstRecord(jd, company, "Customer", [](pugi::xml_node n) { return bool(n.child("ParentRef")); });
  ASSERT_TRUE(job) << "the generated company has a job";
  const std::string jobId = ChildText(job, "ListID"), parentId = ChildText(job.child("ParentRef"), "ListID");
  const std::string vendorId = ChildText(FirstRecord(vd, company, "Vendor"), "ListID");
  const std::string item = ChildText(FirstRecord(id, company, "ItemService"), "FullName");
  auto account = [&](pugi::xml_document& d, const char* type) {
    return FirstRecord(d, company, "Account", [&](pugi::xml_node n) { return ChildText(n, "AccountType") == type; });
  };
  const std::string expense = ChildText(account(ad, "Expense"), "FullName");
  // This parses into `ad` a second time, which does no harm since the line before kept a copy of
  // the name and not the node.
  const std::string expenseId = ChildText(account(ad, "Expense"), "ListID");
  const std::string receivablesId = ChildText(account(rd, "AccountsReceivable"), "ListID");
  const std::string bankId = ChildText(account(bd, "Bank"), "ListID");
  auto ref = [](const char* el, const std::string& listId) {
    return std::string("<") + el + "><ListID>" + listId + "</ListID></" + el + ">";
  };
  // A journal entry and a check the populate writes, changed and deleted after it.
  SendToCompany(company, "<JournalEntryAddRq><JournalEntryAdd><JournalDebitLine>" + ref("AccountRef", expenseId) +
                             "<Amount>120.00</Amount></JournalDebitLine><JournalCreditLine>" + ref("AccountRef", bankId) +
                             "<Amount>120.00</Amount></JournalCreditLine></JournalEntryAdd></JournalEntryAddRq>"
                             "<CheckAddRq><CheckAdd>" + ref("AccountRef", bankId) + ref("PayeeEntityRef", vendorId) +
                             "<ExpenseLineAdd>" + ref("AccountRef", expenseId) +
                             "<Amount>30.00</Amount></ExpenseLineAdd></CheckAdd></CheckAddRq>");
  // The entry just added is recognised by its credit of 120.00 to the bank account. Its TxnID,
  // EditSequence and line IDs are read from this node further down, to change it.
  auto entry = FirstRecord(ed, company, "JournalEntry", [&](pugi::xml_node n) {
    return ChildText(n.child("JournalCreditLine").child("AccountRef"), "ListID") == bankId &&
           ChildText(n.child("JournalCreditLine"), "Amount") == "120.00";
  });
  auto check = FirstRecord(cd, company, "Check", [&](pugi::xml_node n) { return ChildText(n, "Amount") == "30.00"; });
  // Without both records the requests below would carry empty IDs, so the check stops here.
  ASSERT_TRUE(entry && check);
  // The populate comes after the entry and the check are added, so the balances it stores include
  // them.
  for (const char* table : tables) {
    ProcResult r = RunProgram(run.TableArgs(false, table));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }

  // The TxnLineID makes this a change to a line the entry already has. Debit and credit get the
  // same new amount, so the entry stays balanced.
  auto journalLine = [&](const char* side, const char* type) {
    return "<JournalLineMod><TxnLineID>" + ChildText(entry.child(side), "TxnLineID") + "</TxnLineID><JournalLineType>" +
           type + "</JournalLineType><Amount>2500000.00</Amount></JournalLineMod>";
  };
  // One record to watch: `table` names it in SQL, `type` in the company file's dump, and `before`
  // holds its balances ahead of the transactions.
  struct Kept {
    const char* table;
    const char* type;
    std::string id, before;
  } kept[] = {{"customer", "Customer", jobId, {}},         {"customer", "Customer", parentId, {}},
              {"vendor", "Vendor", vendorId, {}},          {"account", "Account", receivablesId, {}},
              {"account", "Account", expenseId, {}},       {"account", "Account", bankId, {}}};
  for (Kept& k : kept) k.before = KeptBalances(company, k.type, k.id);

  // The amounts are chosen so that nothing cancels out. The job rises by 250.00; the parent's own
  // balance falls by 100.00 and its total rises by 150.00, as do the receivables; the vendor rises
  // by 75.00. The expense account gains 2499880.00 from the changed entry and 75.00 from the bill,
  // and loses the deleted check's 30.00. The bank account loses 2499880.00 and gets 30.00 back.
  SendToCompany(company, "<InvoiceAddRq><InvoiceAdd>" + ref("CustomerRef", jobId) +
                             "<InvoiceLineAdd><ItemRef><FullName>" + platform::xml::EscapeText(item) +
                             "</FullName></ItemRef><Amount>250.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"
                             "<ReceivePaymentAddRq><ReceivePaymentAdd>" + ref("CustomerRef", parentId) +
                             "<TotalAmount>100.00</TotalAmount></ReceivePaymentAdd></ReceivePaymentAddRq>"
                             "<BillAddRq><BillAdd>" + ref("VendorRef", vendorId) +
                             "<ExpenseLineAdd><AccountRef><FullName>" + platform::xml::EscapeText(expense) +
                             "</FullName></AccountRef><Amount>75.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>"
                             "<JournalEntryModRq><JournalEntryMod><TxnID>" + ChildText(entry, "TxnID") +
                             "</TxnID><EditSequence>" + ChildText(entry, "EditSequence") + "</EditSequence>" +
                             journalLine("JournalDebitLine", "Debit") + journalLine("JournalCreditLine", "Credit") +
                             "</JournalEntryMod></JournalEntryModRq>"
                             "<TxnDelRq><TxnDelType>Check</TxnDelType><TxnID>" + ChildText(check, "TxnID") +
                             "</TxnID></TxnDelRq>");
  // The first expectation keeps the check from passing on balances that never moved. The second
  // shows that the populate stored the earlier ones correctly and that nothing has rewritten them
  // since.
  for (const Kept& k : kept) {
    EXPECT_NE(KeptBalances(company, k.type, k.id), k.before) << k.table << " " << k.id << ": the transactions moved its balance";
    EXPECT_EQ(RowBalances(*run.Open(), k.table, k.id), k.before) << "the database holds the old balance until a refresh";
  }
  // The comparison has to report differences here, or its empty result after the refresh would
  // prove nothing.
  EXPECT_NE(TableDifferences(company, *run.Open(), "customer"), "") << "the row oracle sees the old balances";
  EXPECT_NE(TableDifferences(company, *run.Open(), "account"), "") << "the row oracle sees the old balances";

  for (const char* table : tables) {
    ProcResult r = RunProgram(run.TableArgs(true, table));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
  // The expected balances are read from the company file again, since `before` is out of date by
  // now.
  for (const Kept& k : kept)
    EXPECT_EQ(RowBalances(*run.Open(), k.table, k.id), KeptBalances(company, k.type, k.id)) << k.table << " " << k.id;
  // Comparing whole tables also covers the rows that are not among the six watched.
  for (const char* table : {"customer", "vendor", "account"})
    EXPECT_EQ(TableDifferences(company, *run.Open(), table), "") << table;
}

// The quantities QuickBooks keeps on its inventory items, as balances are
// kept on names: after a populate of the items, a bill, an invoice, an
// adjustment, a build, a purchase order and a sales order entered in
// QuickBooks move the parts' quantity on hand, average cost and quantity on
// order and the assembly's quantity on hand and on sales order, while no
// item counts as modified. One refresh of the items brings every item
// table's rows to the company file's.
inline std::string KeptQuantities(const std::string& company, const std::string& type, const std::string& id) {
  using platform::xml::ChildText;
  pugi::xml_document d;
  // The four figures are joined in a fixed order, which the SELECT in RowQuantities repeats.
  auto r = FirstRecord(d, company, type, [&](pugi::xml_node n) { return ChildText(n, "ListID") == id; });
  return ChildText(r, "QuantityOnHand") + " " + ChildText(r, "AverageCost") + " " + ChildText(r, "QuantityOnOrder") +
         " " + ChildText(r, "QuantityOnSalesOrder");
}

// Figures are taken as the database's own text, without the rounding to two places in RowBalances:
// an average cost can need more, as 10 units at 5.00 and 7 at 6.37 average about 5.564.
inline std::string RowQuantities(platform::ado::Connection& c, const std::string& table, const std::string& id) {
  auto rs = platform::ado::Recordset::Create();
  rs->Open("SELECT QuantityOnHand, AverageCost, QuantityOnOrder, QuantityOnSalesOrder FROM " + table +
               " WHERE ListID = ?",
           c.shared_from_this(), platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1,
           {platform::Variant(id)});
  if (rs->Eof()) return "(no row)";
  std::string out;
  for (long i = 0; i < 4; ++i) {
    platform::Variant v = rs->Fields().Item(i).Value();
    // A NULL column is written out as "null", so it cannot pass for a zero or an empty figure.
    out += (i ? " " : "") + (v.IsNull() ? std::string("null") : v.ToString());
  }
  return out;
}

inline void CheckKeptQuantities(const std::string& company, const ProgramDatabase& run) {
  using platform::xml::ChildText;
  // A single run with "Items" fills both item tables read below, where the balances need one run
  // for each table.
  ProcResult populated = RunProgram(run.TableArgs(false, "Items"));
  ASSERT_EQ(populated.status, 0) << populated.err << populated.out;
  pugi::xml_document kd, vd, cd, ad;
  // Only the ID's text leaves this lambda; the document and its nodes end with the call.
  auto part = [&](const char* name) {
    pugi::xml_document d;
    return ChildText(FirstRecord(d, company, "ItemInventory", [&](pugi::xml_node n) { return ChildText(n, "Name") == name; }),
                     "ListID");
  };
  const std::string bought = part("Part 100"), sold = part("Part 101"), counted = part("Part 102");
  const std::string kit = ChildText(FirstRecord(kd, company, "ItemInventoryAssembly"), "ListID");
  // An empty ID would go into the requests as an empty reference, so all four must be found first.
  ASSERT_FALSE(bought.empty() || sold.empty() || counted.empty() || kit.empty()) << "the generated company's parts and kit";
  const std::string vendor = ChildText(FirstRecord(vd, company, "Vendor"), "ListID");
  const std::string customer =
      ChildText(FirstRecord(cd, company, "Customer", [](pugi::xml_node n) { return !n.child("ParentRef"); }), "ListID");
  // The inventory adjustment needs an account to post its difference to.
  const std::string cogs = ChildText(
      FirstRecord(ad, company, "Account", [](pugi::xml_node n) { return ChildText(n, "AccountType") == "CostOfGoodsSold"; }),
      "ListID");
  struct Item {
    const char* table;
    const char* type;
    std::string id, before;
  } items[] = {{"iteminventory", "ItemInventory", bought, ""},
               {"iteminventory", "ItemInventory", sold, ""},
               {"iteminventory", "ItemInventory", counted, ""},
               {"iteminventoryassembly", "ItemInventoryAssembly", kit, ""}};
  // Taken after the populate and before any transaction, so each text is what the database should
  // hold until the refresh.
  for (Item& i : items) i.before = KeptQuantities(company, i.type, i.id);

  auto ref = [](const char* el, const std::string& listId) {
    return std::string("<") + el + "><ListID>" + listId + "</ListID></" + el + ">";
  };
  // The price element's name is a parameter because a bill's line calls it Cost and the other
  // lines Rate. For the bill this gives an ItemLineAdd with Quantity 7 and Cost 6.37.
  auto line = [&](const char* tag, const std::string& item, const char* qty, const char* price, const char* priceTag) {
    return std::string("<") + tag + ">" + ref("ItemRef", item) + "<Quantity>" + qty + "</Quantity><" + priceTag + ">" +
           price + "</" + priceTag + "></" + tag + ">";
  };
  // Each watched item is named by at least one transaction. The bill brings in 7 of `bought` at
  // 6.37, the invoice takes 3 of `sold`, the adjustment removes 2 of `counted` and the purchase
  // order puts 11 of it on order. The build adds 2 of `kit`, and the sales order claims 4.
  SendToCompany(company,
                "<BillAddRq><BillAdd>" + ref("VendorRef", vendor) + line("ItemLineAdd", bought, "7", "6.37", "Cost") +
                    "</BillAdd></BillAddRq>"
                    "<InvoiceAddRq><InvoiceAdd>" + ref("CustomerRef", customer) +
                    line("InvoiceLineAdd", sold, "3", "40.00", "Rate") + "</InvoiceAdd></InvoiceAddRq>"
                    "<InventoryAdjustmentAddRq><InventoryAdjustmentAdd>" + ref("AccountRef", cogs) +
                    "<InventoryAdjustmentLineAdd>" + ref("ItemRef", counted) +
                    "<QuantityAdjustment><QuantityDifference>-2</QuantityDifference></QuantityAdjustment>"
                    "</InventoryAdjustmentLineAdd></InventoryAdjustmentAdd></InventoryAdjustmentAddRq>"
                    "<BuildAssemblyAddRq><BuildAssemblyAdd>" + ref("ItemInventoryAssemblyRef", kit) +
                    "<QuantityToBuild>2</QuantityToBuild></BuildAssemblyAdd></BuildAssemblyAddRq>"
                    "<PurchaseOrderAddRq><PurchaseOrderAdd>" + ref("VendorRef", vendor) +
                    line("PurchaseOrderLineAdd", counted, "11", "5.00", "Rate") + "</PurchaseOrderAdd></PurchaseOrderAddRq>"
                    "<SalesOrderAddRq><SalesOrderAdd>" + ref("CustomerRef", customer) +
                    line("SalesOrderLineAdd", kit, "4", "90.00", "Rate") + "</SalesOrderAdd></SalesOrderAddRq>");
  // As with the balances, the file must have moved and the rows must not, or the refresh would
  // have nothing to show.
  for (const Item& i : items) {
    EXPECT_NE(KeptQuantities(company, i.type, i.id), i.before) << i.table << " " << i.id << ": the transactions moved it";
    EXPECT_EQ(RowQuantities(*run.Open(), i.table, i.id), i.before) << "the database holds the old figures until a refresh";
  }
  EXPECT_NE(TableDifferences(company, *run.Open(), "iteminventory"), "") << "the row oracle sees the old figures";

  ProcResult refreshed = RunProgram(run.TableArgs(true, "Items"));
  ASSERT_EQ(refreshed.status, 0) << refreshed.err << refreshed.out;
  for (const Item& i : items)
    EXPECT_EQ(RowQuantities(*run.Open(), i.table, i.id), KeptQuantities(company, i.type, i.id)) << i.table << " " << i.id;
  // Both item tables are compared whole, so parts that the build or another transaction moved are
  // checked too, beyond the four watched.
  EXPECT_EQ(TableDifferences(company, *run.Open(), "iteminventory"), "");
  EXPECT_EQ(TableDifferences(company, *run.Open(), "iteminventoryassembly"), "");
}

}  // namespace dunmere_rt::testing
