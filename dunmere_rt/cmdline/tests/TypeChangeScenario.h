#pragma once
// Records whose type a user changes in QuickBooks between the program's
// runs (items in their edit window, terms in Edit Terms): each keeps its
// ListID and name and is answered by its new type's query from then on,
// while the database still holds it in its old type's table.
//
// The company is the generated one with a hundred other charges more, named
// to stand between the first few items and the rest in the item query's
// name order, so that the item load comes in two blocks: an item converted
// among the first is written in the first block, before the first record of
// its old type comes (and clears that table) in the second; another comes
// in the second block after its old type's table was cleared in the first;
// others come where their new type's table is met first, or last. The
// terms, few, come in one answer, the one that many names and transactions
// name among them.
#include <map>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {

struct TypeChangeScenario {
  std::string company;
  std::map<std::string, std::string> ids;  // ListID by the record's first name

  struct Conversion {
    const char* record;
    const char* to;
    // Renamed in the same save, as the edit window may do, to this and the
    // round's number: every row naming it must follow.
    const char* renamed = nullptr;
  };
  // Each way the edit windows offer, there and back; the last round as the
  // first, less the one change that has no way back.
  static const std::vector<std::vector<Conversion>>& Rounds() {
    static const std::vector<std::vector<Conversion>> rounds = {
        {{"Consulting", "ItemNonInventory", "Advice"},  // first block; its old type's first record in the
                                                        // second; hundreds of lines name it
         {"Repair", "ItemOtherCharge"},                 // second block, after its old type's table was cleared
         {"Fittings", "ItemService"},                   // the first of its new type, in the second block
         {"Filler 100", "ItemService"},
         {"Cable", "ItemInventory"},                    // a custom field and a one-sided part, made an inventory part
         {"Net 30", "DateDrivenTerms", "Net thirty"},   // named by customers, vendors and invoices
         {"15th of month", "StandardTerms"}},
        {{"Consulting", "ItemService"},
         {"Repair", "ItemService"},
         {"Fittings", "ItemNonInventory"},
         {"Filler 100", "ItemOtherCharge"},
         {"Net 30", "StandardTerms"},
         {"15th of month", "DateDrivenTerms"}},
        {{"Consulting", "ItemNonInventory", "Advice"},
         {"Repair", "ItemOtherCharge"},
         {"Fittings", "ItemService"},
         {"Filler 100", "ItemService"},
         {"Net 30", "DateDrivenTerms", "Net thirty"},
         {"Due on receipt", "DateDrivenTerms"}},
        {{"Consulting", "ItemService"},
         {"Repair", "ItemService"},
         {"Fittings", "ItemNonInventory"},
         {"Filler 100", "ItemOtherCharge"},
         {"Net 30", "StandardTerms"},
         {"Due on receipt", "StandardTerms"},
         {"15th of month", "StandardTerms"}},
    };
    return rounds;
  }

  void Build() {
    std::string adds;
    for (int i = 1; i <= 100; ++i) {
      std::string n = platform::IntToText(i);
      adds += "<ItemOtherChargeAddRq><ItemOtherChargeAdd><Name>Filler " + std::string(3 - n.size(), '0') + n +
              "</Name><SalesOrPurchase><Desc>Filler</Desc><Price>1.00</Price><AccountRef><FullName>Sales:Services"
              "</FullName></AccountRef></SalesOrPurchase></ItemOtherChargeAdd></ItemOtherChargeAddRq>";
    }
    SendToCompany(company, adds);
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company));
    for (auto rs : platform::xml::ChildElements(d.document_element().first_child()))
      for (auto r : platform::xml::ChildElements(rs)) {
        std::string_view type = r.name();
        if (type.starts_with("Item"))
          ids[platform::xml::ChildText(r, "FullName")] = platform::xml::ChildText(r, "ListID");
        else if (type.ends_with("TermsRet"))
          ids[platform::xml::ChildText(r, "Name")] = platform::xml::ChildText(r, "ListID");
      }
  }

  // One round's changes of type, in the company file only, with the renames
  // of the same save.
  void Convert(std::size_t round) {
    for (const auto& c : Rounds()[round]) {
      const std::string id = ids.at(c.record);
      QbSim::ChangeType(company, id, c.to);
      if (!c.renamed) continue;
      const std::string type = c.to;
      pugi::xml_document d;
      platform::xml::Parse(d, QbSim::Dump(company, type));
      for (auto r : d.document_element().first_child().first_child().children())
        if (platform::xml::ChildText(r, "ListID") == id)
          SendToCompany(company, "<" + type + "ModRq><" + type + "Mod><ListID>" + id + "</ListID><EditSequence>" +
                                     platform::xml::ChildText(r, "EditSequence") + "</EditSequence><Name>" +
                                     c.renamed + " " + platform::IntToText(std::int64_t(round)) + "</Name></" +
                                     type + "Mod></" + type + "ModRq>");
    }
  }

  // How the database differs from the company file, row for row and value
  // for value, and in the names it keeps of list records; empty when not.
  std::string Differences(platform::ado::Connection& db) const {
    roworacle::Options o;
    o.skip = {"companyactivity", "preferences"};
    const std::string dump = QbSim::Dump(company);
    std::string out;
    for (const auto& l : roworacle::Compare(roworacle::FromDump(dump), db, o)) out += l + "\n";
    for (const auto& l : roworacle::CompareValues(roworacle::ValuesFromDump(dump), db, o)) out += l + "\n";
    for (const auto& l : roworacle::CompareNames(roworacle::NamesFromDump(dump), db, o)) out += l + "\n";
    return out;
  }

  // A populate, then each round's changes, each followed by a populate or a
  // refresh of every table that leaves the database as the company file is.
  void Check(const ProgramDatabase& db) {
    ProcResult r = RunProgram(db.Args("/GETALL"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(Differences(*db.Open()), "") << "after the first populate";
    ChooseRefreshTables(TablesListed(r.out));

    // The run after each round.
    const char* const runs[] = {"/GETALL", "/REFRESHDATABASE", "/REFRESHDATABASE", "/GETALL"};
    ASSERT_EQ(std::size(runs), Rounds().size());
    for (std::size_t round = 0; round < std::size(runs); ++round) {
      Convert(round);
      ASSERT_NE(Differences(*db.Open()), "") << "round " << round << " changed nothing the database shows";
      r = RunProgram(db.Args(runs[round]));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(Differences(*db.Open()), "") << "round " << round << ", after " << runs[round];
    }
  }
};

}  // namespace dunmere_rt::testing
