#pragma once
// Balances QuickBooks changes without modifying the name, through the program
// on any kind of database: after a populate of the customers and vendors, an
// invoice for a job, a payment from its parent customer and a bill entered in
// QuickBooks move the job's Balance, the parent's Balance and TotalBalance
// and the vendor's Balance, while none of the three counts as modified. One
// refresh of each table brings its balance columns to the company file's.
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
  const std::string dump = QbSim::Dump(company);
  auto lines = roworacle::Compare(roworacle::FromDump(dump), db, o);
  for (auto& d : roworacle::CompareValues(roworacle::ValuesFromDump(dump), db, o)) lines.push_back(d);
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The first record of a type in the company file for which `pick` holds.
inline pugi::xml_node FirstRecord(pugi::xml_document& d, const std::string& company, const std::string& type,
                                  const std::function<bool(pugi::xml_node)>& pick = {}) {
  platform::xml::Parse(d, QbSim::Dump(company, type));
  for (auto rs : d.document_element().first_child().children())
    for (auto r : rs.children())
      if (!pick || pick(r)) return r;
  return {};
}

inline std::string KeptBalances(const std::string& company, const std::string& type, const std::string& id) {
  pugi::xml_document d;
  auto r = FirstRecord(d, company, type, [&](pugi::xml_node n) { return platform::xml::ChildText(n, "ListID") == id; });
  std::string out = platform::xml::ChildText(r, "Balance");
  if (r.child("TotalBalance")) out += "/" + platform::xml::ChildText(r, "TotalBalance");
  return out;
}

inline std::string RowBalances(platform::ado::Connection& c, const std::string& table, const std::string& id) {
  auto rs = platform::ado::Recordset::Create();
  const bool total = table == "customer";
  rs->Open("SELECT Balance" + std::string(total ? ", TotalBalance" : "") + " FROM " + table + " WHERE ListID = ?",
           c.shared_from_this(), platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1,
           {platform::Variant(id)});
  if (rs->Eof()) return "(no row)";
  auto money = [](const platform::Variant& v) { return v.IsNull() ? "null" : v.ToCurrency().ToFixed(2); };
  std::string out = money(rs->Fields().Item(0L).Value());
  if (total) out += "/" + money(rs->Fields().Item(1L).Value());
  return out;
}

inline void CheckKeptBalances(const std::string& company, const ProgramDatabase& run) {
  using platform::xml::ChildText;
  for (const char* table : {"Customer", "Vendor"}) {
    ProcResult r = RunProgram(run.TableArgs(false, table));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
  pugi::xml_document jd, vd, id, ad;
  auto job = FirstRecord(jd, company, "Customer", [](pugi::xml_node n) { return bool(n.child("ParentRef")); });
  ASSERT_TRUE(job) << "the generated company has a job";
  const std::string jobId = ChildText(job, "ListID"), parentId = ChildText(job.child("ParentRef"), "ListID");
  const std::string vendorId = ChildText(FirstRecord(vd, company, "Vendor"), "ListID");
  const std::string item = ChildText(FirstRecord(id, company, "ItemService"), "FullName");
  const std::string expense = ChildText(
      FirstRecord(ad, company, "Account", [](pugi::xml_node n) { return ChildText(n, "AccountType") == "Expense"; }),
      "FullName");
  const std::string before[] = {KeptBalances(company, "Customer", jobId), KeptBalances(company, "Customer", parentId),
                                KeptBalances(company, "Vendor", vendorId)};

  auto ref = [](const char* el, const std::string& listId) {
    return std::string("<") + el + "><ListID>" + listId + "</ListID></" + el + ">";
  };
  SendToCompany(company, "<InvoiceAddRq><InvoiceAdd>" + ref("CustomerRef", jobId) +
                             "<InvoiceLineAdd><ItemRef><FullName>" + platform::xml::EscapeText(item) +
                             "</FullName></ItemRef><Amount>250.00</Amount></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"
                             "<ReceivePaymentAddRq><ReceivePaymentAdd>" + ref("CustomerRef", parentId) +
                             "<TotalAmount>100.00</TotalAmount></ReceivePaymentAdd></ReceivePaymentAddRq>"
                             "<BillAddRq><BillAdd>" + ref("VendorRef", vendorId) +
                             "<ExpenseLineAdd><AccountRef><FullName>" + platform::xml::EscapeText(expense) +
                             "</FullName></AccountRef><Amount>75.00</Amount></ExpenseLineAdd></BillAdd></BillAddRq>");
  struct Name {
    const char* table;
    std::string id, before;
  } names[] = {{"customer", jobId, before[0]}, {"customer", parentId, before[1]}, {"vendor", vendorId, before[2]}};
  for (const Name& n : names) {
    const std::string now = KeptBalances(company, n.table == std::string("customer") ? "Customer" : "Vendor", n.id);
    EXPECT_NE(now, n.before) << n.table << " " << n.id << ": the transactions moved its balance";
    EXPECT_EQ(RowBalances(*run.Open(), n.table, n.id), n.before) << "the database holds the old balance until a refresh";
  }
  EXPECT_NE(TableDifferences(company, *run.Open(), "customer"), "") << "the row oracle sees the old balances";

  for (const char* table : {"Customer", "Vendor"}) {
    ProcResult r = RunProgram(run.TableArgs(true, table));
    ASSERT_EQ(r.status, 0) << r.err << r.out;
  }
  for (const Name& n : names)
    EXPECT_EQ(RowBalances(*run.Open(), n.table, n.id),
              KeptBalances(company, n.table == std::string("customer") ? "Customer" : "Vendor", n.id))
        << n.table << " " << n.id;
  EXPECT_EQ(TableDifferences(company, *run.Open(), "customer"), "");
  EXPECT_EQ(TableDifferences(company, *run.Open(), "vendor"), "");
}

}  // namespace dunmere_rt::testing
