#pragma once
// Names at QuickBooks' own limits, in Latin, accented, CJK and emoji text of
// the same length in characters: customers of 41 characters with jobs five
// levels deep (full names of 209), items, accounts and classes of 31 with
// full names of 159, a vendor of 41 and terms of 31, each named by an invoice
// or a bill. The built program populates them, then a top parent is renamed,
// a sub-job moved under another customer and a middle level renamed, each
// followed by one refresh: every table stays the company file's, no text cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "qbsim/QbSim.h"

namespace dunmere_rt::testing {

struct LimitsScenario {
  std::string company;

  // `seed`'s characters repeated to exactly `chars` characters, the level's
  // digit first so that the levels' names differ.
  static std::string Fill(const std::string& seed, int level, std::size_t chars) {
    std::string out = platform::IntToText(level);
    const std::size_t seedChars = platform::Utf8Length(seed);
    for (std::size_t i = 0; platform::Utf8Length(out) < chars; ++i)
      out += platform::Utf8Mid(seed, i % seedChars, 1);
    return out;
  }
  static std::vector<std::string> Seeds() { return {"Northwind Traders ", "Société Générale é ", "東京建設株式会社", "🏗️🚧"}; }
  // The names of a chain of `levels` records, each `chars` long.
  static std::vector<std::string> Chain(const std::string& seed, std::size_t chars, int levels = 5) {
    std::vector<std::string> names;
    for (int l = 1; l <= levels; ++l) names.push_back(Fill(seed, l, chars));
    return names;
  }
  static std::string Join(const std::vector<std::string>& names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ":" : "") + names[i];
    return out;
  }
  static std::string Esc(const std::string& s) { return platform::xml::EscapeText(s); }

  // A chain of list records (Customer, Class, Account, ItemService) nested
  // under one another; `extra` goes into each Add.
  static std::string AddChain(const std::string& type, const std::vector<std::string>& names,
                              const std::string& extra = "") {
    std::string rq;
    for (std::size_t i = 0; i < names.size(); ++i)
      rq += "<" + type + "AddRq><" + type + "Add><Name>" + Esc(names[i]) + "</Name>" +
            (i ? "<ParentRef><FullName>" + Esc(Join(names, i)) + "</FullName></ParentRef>" : "") + extra + "</" +
            type + "Add></" + type + "AddRq>";
    return rq;
  }

  std::vector<std::vector<std::string>> customers;

  void Build() {
    const auto seeds = Seeds();
    for (std::size_t s = 0; s < seeds.size(); ++s) {
      auto jobs = Chain(seeds[s], 41);
      auto classes = Chain(seeds[s], 31), accounts = Chain(seeds[s], 31), items = Chain(seeds[s], 31);
      customers.push_back(jobs);
      SendToCompany(company, AddChain("Customer", jobs) + AddChain("Class", classes) +
                                 AddChain("Account", accounts, "<AccountType>Income</AccountType>"));
      SendToCompany(company,
                    AddChain("ItemService", items,
                             "<SalesOrPurchase><AccountRef><FullName>" + Esc(Join(accounts, 5)) +
                                 "</FullName></AccountRef></SalesOrPurchase>") +
                        "<VendorAddRq><VendorAdd><Name>" + Esc(Fill(seeds[s], 9, 41)) + "</Name></VendorAdd></VendorAddRq>" +
                        "<StandardTermsAddRq><StandardTermsAdd><Name>" + Esc(Fill(seeds[s], 8, 31)) +
                        "</Name><StdDueDays>30</StdDueDays></StandardTermsAdd></StandardTermsAddRq>");
      std::string rq;
      for (std::size_t level = 1; level <= 5; ++level)
        rq += "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + Esc(Join(jobs, level)) +
              "</FullName></CustomerRef><ClassRef><FullName>" + Esc(Join(classes, 5)) +
              "</FullName></ClassRef><TermsRef><FullName>" + Esc(Fill(seeds[s], 8, 31)) +
              "</FullName></TermsRef><InvoiceLineAdd><ItemRef><FullName>" + Esc(Join(items, level)) +
              "</FullName></ItemRef><Quantity>2</Quantity><ClassRef><FullName>" + Esc(Join(classes, level)) +
              "</FullName></ClassRef></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>";
      rq += "<BillAddRq><BillAdd><VendorRef><FullName>" + Esc(Fill(seeds[s], 9, 41)) +
            "</FullName></VendorRef><ExpenseLineAdd><AccountRef><FullName>" + Esc(Join(accounts, 5)) +
            "</FullName></AccountRef><Amount>1234567.89</Amount><CustomerRef><FullName>" + Esc(Join(jobs, 5)) +
            "</FullName></CustomerRef></ExpenseLineAdd></BillAdd></BillAddRq>";
      SendToCompany(company, rq);
    }
  }

  std::string ListId(const std::string& type, const std::string& fullName) const {
    return CompanyListId(company, type, fullName);
  }
  std::string Mod(const std::string& type, const std::string& fullName, const std::string& change) const {
    return CompanyModRequest(company, type, fullName, change);
  }

  // The changes, one refresh after each: a top parent renamed, a sub-job
  // moved under another customer, a middle level renamed; every new name as
  // long as QuickBooks takes.
  std::vector<std::string> Changes() const {
    return {
        Mod("Customer", customers[0][0], "<Name>" + Esc(Fill("Renamed Holdings ", 7, 41)) + "</Name>"),
        Mod("Customer", Join(customers[1], 2),
            "<ParentRef><ListID>" + ListId("Customer", customers[2][0]) + "</ListID></ParentRef>"),
        Mod("Customer", Join(customers[3], 3), "<Name>" + Esc(Fill("🏗️ Moved 🚧 ", 6, 41)) + "</Name>"),
    };
  }
};

// The longest full names the company file holds, stored whole in each table
// that keeps them: the database's text of every customer's full name in the
// customer and entity tables and in the invoices naming them.
inline std::string CutFullNames(const std::string& company, platform::ado::Connection& db) {
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, "Customer"));
  std::string out;
  for (auto r : platform::xml::ChildElements(d.document_element().first_child().first_child())) {
    const std::string id = platform::xml::ChildText(r, "ListID"), full = platform::xml::ChildText(r, "FullName");
    for (const char* where : {"customer WHERE ListID = ?", "entity WHERE ListID = ?",
                              "invoice WHERE CustomerRef_ListID = ?"}) {
      const std::string column = std::string(where).starts_with("invoice") ? "CustomerRef_FullName" : "FullName";
      auto rs = platform::ado::Recordset::Create();
      rs->Open("SELECT " + column + " FROM " + where, db.shared_from_this(), platform::ado::adOpenForwardOnly,
               platform::ado::adLockReadOnly, -1, {platform::Variant(id)});
      for (; !rs->Eof(); rs->MoveNext()) {
        std::string stored = rs->Fields().Item(0L).Value().ToString();
        if (stored != full)
          out += std::string(where).substr(0, std::string(where).find(' ')) + "." + column + " of " + id + ": " +
                 platform::IntToText(std::int64_t(platform::Utf8Length(stored))) + " of " +
                 platform::IntToText(std::int64_t(platform::Utf8Length(full))) + " characters\n";
      }
      rs->Close();
    }
  }
  return out;
}

// A populate, then each change with one refresh: after every run each table is
// the company file's and no full name is cut.
inline void CheckLimits(const LimitsScenario& s, const ProgramDatabase& db) {
  ProcResult r = RunProgram(db.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(CutFullNames(s.company, *db.Open()), "") << "after the populate";
  EXPECT_EQ(Lines(CompanyDifferences(s.company, *db.Open())), "") << "after the populate";
  {
    // The scenario reached the limits: four jobs of 209 characters.
    auto rs = platform::ado::Recordset::Create();
    rs->Open("SELECT FullName FROM entity", db.Open());
    int longest = 0;
    for (; !rs->Eof(); rs->MoveNext())
      longest += platform::Utf8Length(rs->Fields().Item(0L).Value().ToString()) == 209;
    EXPECT_EQ(longest, 4);
  }
  ChooseRefreshTables(TablesListed(r.out));
  const auto changes = s.Changes();
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SendToCompany(s.company, changes[i]);
    r = RunProgram(db.Args("/REFRESHDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(CutFullNames(s.company, *db.Open()), "") << "after change " << i + 1;
    EXPECT_EQ(Lines(CompanyDifferences(s.company, *db.Open())), "") << "after change " << i + 1;
  }
}

}  // namespace dunmere_rt::testing
