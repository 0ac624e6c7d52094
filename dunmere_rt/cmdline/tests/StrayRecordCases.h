#pragma once
// Answers that hold what their query does not ask for, through the program
// on any kind of database: a record of no type beside an answer's first (the
// simulated QuickBooks' "foreign" fault), and an answer's first record once
// more at its end ("duplicate"), in a populate and in a refresh. The table
// holds exactly the company file's rows afterwards: no ghost row, one row a
// record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/FaultPlan.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"

namespace dunmere_rt::testing {

// Another user changes the first record of a type (its memo or notes), so a
// refresh of its table has an answer to hold the fault.
inline void ChangeFirstRecord(const std::string& company, const std::string& type, int n) {
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, type));
  auto rec = d.document_element().first_child().first_child().first_child();
  const bool txn = !platform::xml::ChildText(rec, "TxnID").empty();
  const std::string id = txn ? "TxnID" : "ListID";
  SendToCompany(company, "<" + type + "ModRq><" + type + "Mod><" + id + ">" + platform::xml::ChildText(rec, id) +
                             "</" + id + "><EditSequence>" + platform::xml::ChildText(rec, "EditSequence") +
                             "</EditSequence>" + (txn ? "<Memo>" : "<Notes>") + "changed " +
                             platform::IntToText(n) + (txn ? "</Memo>" : "</Notes>") + "</" + type + "Mod></" +
                             type + "ModRq>");
}

inline void CheckStrayRecords(const std::string& company, const ProgramDatabase& run) {
  using Kind = QbSim::Fault::Kind;
  struct Case {
    const char* what;
    bool refresh;
    const char* table;
    Kind kind;
  } cases[] = {
      {"a record of no type in a populate of invoices", false, "Invoice", Kind::ForeignRecord},
      {"a record of no type in a populate of customers", false, "Customer", Kind::ForeignRecord},
      {"a record of no type in a populate of bills", false, "Bill", Kind::ForeignRecord},
      {"an invoice twice in a populate", false, "Invoice", Kind::DuplicateRecord},
      {"a customer twice in a populate", false, "Customer", Kind::DuplicateRecord},
      {"a record of no type in a refresh of invoices", true, "Invoice", Kind::ForeignRecord},
      {"a record of no type in a refresh of customers", true, "Customer", Kind::ForeignRecord},
      {"an invoice twice in a refresh", true, "Invoice", Kind::DuplicateRecord},
  };
  int changes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string table = c.table;
    const auto args = run.TableArgs(c.refresh, table);
    // The table's own query: a populate's last (the records, after any
    // listing of their IDs), a refresh's first. Counted before the change,
    // which adds requests only after it.
    const int at = RequestNumber(CountedRequests(company, args), table + "QueryRq", c.refresh ? 1 : -1);
    ASSERT_GT(at, 0);
    if (c.refresh) ChangeFirstRecord(company, table, ++changes);
    ProcResult r = RunWithFault(company, args, at, c.kind);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    roworacle::Options o;
    o.loaded = {platform::ToLower(table)};
    EXPECT_EQ(Lines(roworacle::Compare(roworacle::FromCompany(company), *run.Open(), o)), "");
  }
}

}  // namespace dunmere_rt::testing
