#pragma once
// Records whose type a user changes in QuickBooks between the program's
// runs (items in their edit window, terms in Edit Terms, other names made
// customers, vendors and employees): each keeps its ListID and name and is
// answered by its new type's query from then on, while the database still
// holds it in its old type's table.
//
// The company is the generated one with a hundred other charges more, named
// to stand between the first few items and the rest in the item query's
// name order, so that the item load comes in two blocks: an item converted
// among the first is written in the first block, before the first record of
// its old type comes (and clears that table) in the second; another comes
// in the second block after its old type's table was cleared in the first;
// others come where their new type's table is met first, or last. The
// terms, few, come in one answer, the one that many names and transactions
// name among them. A hundred customers more make the customer load come in
// two blocks too; the other names, each paid by a check of a million and
// more, are named to fall into either block when they turn customers, and a
// new customer is given a custom-field value and an invoice in the round it
// turns one.
#include <map>
#include <set>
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
         {"15th of month", "StandardTerms"},
         {"Aldgate Trust", "Customer", "Aldgate Holdings"},  // the customers' first block
         {"Ida Lowe", "Vendor"},
         {"Sam Ortiz", "Employee"}},
        {{"Consulting", "ItemService"},
         {"Repair", "ItemService"},
         {"Fittings", "ItemNonInventory"},
         {"Filler 100", "ItemOtherCharge"},
         {"Net 30", "StandardTerms"},
         {"15th of month", "DateDrivenTerms"},
         {"Wharf Board", "Customer", "Wharf Holdings"},  // the second block
         {"Kai Moss", "Vendor"},
         {"Lena Park", "Employee"}},
        {{"Consulting", "ItemNonInventory", "Advice"},
         {"Repair", "ItemOtherCharge"},
         {"Fittings", "ItemService"},
         {"Filler 100", "ItemService"},
         {"Net 30", "DateDrivenTerms", "Net thirty"},
         {"Due on receipt", "DateDrivenTerms"},
         {"Beacon Club", "Customer"},
         {"Nora Vance", "Vendor"},
         {"Ravi Shah", "Employee"}},
        {{"Consulting", "ItemService"},
         {"Repair", "ItemService"},
         {"Fittings", "ItemNonInventory"},
         {"Filler 100", "ItemOtherCharge"},
         {"Net 30", "StandardTerms"},
         {"Due on receipt", "StandardTerms"},
         {"15th of month", "StandardTerms"},
         {"Tidewater Guild", "Customer", "Tidewater Holdings"},
         {"Omar Reyes", "Vendor"},
         {"Uma Stone", "Employee"}},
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
    for (int i = 1; i <= 100; ++i) {
      std::string n = platform::IntToText(i);
      adds += "<CustomerAddRq><CustomerAdd><Name>Filler Customer " + std::string(3 - n.size(), '0') + n +
              "</Name></CustomerAdd></CustomerAddRq>";
    }
    for (const auto& round : Rounds())
      for (const auto& c : round) {
        const std::string to = c.to;
        if (to != "Customer" && to != "Vendor" && to != "Employee") continue;
        const std::string name = c.record, first = name.substr(0, name.find(' '));
        adds += "<OtherNameAddRq><OtherNameAdd><Name>" + name + "</Name><CompanyName>" + name +
                " Ltd</CompanyName><FirstName>" + first + "</FirstName><LastName>" + name.substr(first.size() + 1) +
                "</LastName><OtherNameAddress><Addr1>" + name + "</Addr1><Addr2>4 Quay Road</Addr2><City>Portsmouth"
                "</City><State>NH</State><PostalCode>03801</PostalCode></OtherNameAddress><OtherNameAddressBlock>"
                "<Addr1>" + name + "</Addr1><Addr2>Portsmouth NH 03801</Addr2></OtherNameAddressBlock>"
                "<Phone>603-555-0101</Phone><Email>accounts@example.com</Email><Contact>Ann Lee</Contact>"
                "<AccountNumber>ACC-77</AccountNumber><Notes>Paid by check</Notes></OtherNameAdd></OtherNameAddRq>"
                "<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef><PayeeEntityRef>"
                "<FullName>" + name + "</FullName></PayeeEntityRef><Memo>" + name + "</Memo><ExpenseLineAdd>"
                "<AccountRef><FullName>Expenses:Rent</FullName></AccountRef><Amount>1250000.00</Amount></ExpenseLineAdd>"
                "</CheckAdd></CheckAddRq>";
      }
    SendToCompany(company, adds);
    pugi::xml_document d;
    platform::xml::Parse(d, QbSim::Dump(company));
    for (auto rs : platform::xml::ChildElements(d.document_element().first_child()))
      for (auto r : platform::xml::ChildElements(rs)) {
        std::string_view type = r.name();
        if (type.starts_with("Item"))
          ids[platform::xml::ChildText(r, "FullName")] = platform::xml::ChildText(r, "ListID");
        else if (type.ends_with("TermsRet") || type == "OtherNameRet")
          ids[platform::xml::ChildText(r, "Name")] = platform::xml::ChildText(r, "ListID");
      }
  }

  // One round's changes of type, in the company file only, with the renames
  // of the same save; a new customer gets a custom-field value and an invoice.
  void Convert(std::size_t round) { Convert(Rounds()[round], round); }
  void Convert(const std::vector<Conversion>& changes, std::size_t round) {
    for (const auto& c : changes) {
      const std::string id = ids.at(c.record);
      QbSim::ChangeType(company, id, c.to);
      const std::string type = c.to;
      if (type == "Customer")
        SendToCompany(company, "<DataExtAddRq><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                               "<ListDataExtType>Customer</ListDataExtType><ListObjRef><ListID>" + id +
                               "</ListID></ListObjRef><DataExtValue>Harbour</DataExtValue></DataExtAdd></DataExtAddRq>"
                               "<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>" + id + "</ListID></CustomerRef>"
                               "<InvoiceLineAdd><ItemRef><ListID>" + ids.at("Part 100") + "</ListID></ItemRef>"
                               "<Quantity>12</Quantity><Rate>98500.00</Rate></InvoiceLineAdd></InvoiceAdd>"
                               "</InvoiceAddRq>");
      if (!c.renamed) continue;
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
  // `loaded`: the record tables a run refreshed, when it did not refresh
  // them all (the names are compared in every table).
  std::string Differences(platform::ado::Connection& db, const std::set<std::string>& loaded = {}) const {
    return StrictDifferences(company, db, loaded);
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

  // A run that refreshes only the old types' tables: no query of those
  // types answers the records again, yet they leave those tables, the
  // index rows name their new tables and the rows naming a record renamed
  // in the same save follow it.
  void CheckRefreshOfTheOldTypesTables(const ProgramDatabase& db) {
    ProcResult r = RunProgram(db.Args("/GETALL"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    Convert({{"Consulting", "ItemNonInventory", "Advice"},
             {"Repair", "ItemOtherCharge"},
             {"Fittings", "ItemService"},  // written into the refreshed table as well
             {"Net 30", "DateDrivenTerms", "Net thirty"},
             {"Aldgate Trust", "Customer", "Aldgate Holdings"},
             {"Ida Lowe", "Vendor"},
             {"Sam Ortiz", "Employee"}},
            0);
    const std::set<std::string> refreshed = {"itemservice", "standardterms", "othername"};
    ASSERT_NE(Differences(*db.Open(), refreshed), "") << "the changes show nowhere in the refreshed tables";
    ChooseRefreshTables({"ItemService", "StandardTerms", "OtherName"});
    r = RunProgram(db.Args("/REFRESHDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::set<std::string> compared = refreshed;
    compared.insert({"items", "terms", "entity"});
    EXPECT_EQ(Differences(*db.Open(), compared), "");
    // Nothing changed since: the next refresh finds every table as it is.
    r = RunProgram(db.Args("/REFRESHDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(Differences(*db.Open(), compared), "") << "after a second refresh";
  }
};

}  // namespace dunmere_rt::testing
