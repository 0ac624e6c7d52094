#pragma once
// Renames in the company file between a populate and a refresh: a customer
// with jobs, sub-jobs and invoices renamed, a job with its sub-job and
// invoices moved to another customer, a parent account whose sub-account the
// items name, an item, a vendor and a class renamed. QuickBooks changes the
// TimeModified of none of the records that name them, so only the renamed
// records come back in the refresh; every other row naming them must follow.
#include <algorithm>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/ScenarioTest.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "tools/roworacle/RowOracle.h"

namespace dunmere_rt::testing {

struct RenameScenario {
  std::string company;

  std::string ListId(const std::string& type, const std::string& fullName) {
    return CompanyListId(company, type, fullName);
  }
  std::string Mod(const std::string& type, const std::string& fullName, const std::string& change) {
    return CompanyModRequest(company, type, fullName, change);
  }
  static std::string Customer(const std::string& name, const std::string& parent = "") {
    return "<CustomerAddRq><CustomerAdd><Name>" + name + "</Name>" +
           (parent.empty() ? "" : "<ParentRef><FullName>" + parent + "</FullName></ParentRef>") +
           "</CustomerAdd></CustomerAddRq>";
  }
  static std::string Invoices(const std::string& customer, int count) {
    std::string rq;
    for (int i = 0; i < count; ++i)
      rq += "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>" + customer +
            "</FullName></CustomerRef><ClassRef><FullName>West</FullName></ClassRef><RefNumber>RN-" +
            platform::IntToText(i) + "</RefNumber><InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef>"
            "<Quantity>2</Quantity><ClassRef><FullName>West</FullName></ClassRef></InvoiceLineAdd></InvoiceAdd>"
            "</InvoiceAddRq>";
    return rq;
  }

  static constexpr const char* kLongJob = "Extension of north wing and loading bays.";
  // The records the renames are about, added to the generated company.
  void Build() {
    SendToCompany(company, "<ClassAddRq><ClassAdd><Name>West</Name></ClassAdd></ClassAddRq>" +
                               Customer("Design Moreau 13") + Customer("Job 13", "Design Moreau 13") +
                               Customer("Phase 2", "Design Moreau 13:Job 13") +
                               // As long as QuickBooks takes a name.
                               Customer(kLongJob, "Design Moreau 13") + Customer("Alder") + Customer("Birch") +
                               Customer("Kitchen", "Alder") + Customer("Tiles", "Alder:Kitchen"));
    // A sub-item of the renamed item, and a line that names it.
    SendToCompany(company,
                  "<ItemServiceAddRq><ItemServiceAdd><Name>Evening</Name><ParentRef><FullName>Consulting</FullName>"
                  "</ParentRef></ItemServiceAdd></ItemServiceAddRq>"
                  "<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Birch</FullName></CustomerRef><RefNumber>EV-1"
                  "</RefNumber><InvoiceLineAdd><ItemRef><FullName>Consulting:Evening</FullName></ItemRef>"
                  "<Quantity>3</Quantity></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>");
    SendToCompany(company, Invoices("Design Moreau 13", 3) + Invoices("Design Moreau 13:Job 13", 3) +
                               Invoices("Design Moreau 13:Job 13:Phase 2", 2) + Invoices("Alder:Kitchen", 2) +
                               Invoices("Alder:Kitchen:Tiles", 2));
  }

  // The renames and the move, in the company file only.
  void Change() {
    // The vendor of a bill.
    pugi::xml_document bills;
    platform::xml::Parse(bills, QbSim::Dump(company, "Bill"));
    std::string vendor =
        platform::xml::ChildText(bills.document_element().first_child().first_child().first_child().child("VendorRef"),
                                 "FullName");
    SendToCompany(company, Mod("Customer", "Design Moreau 13", "<Name>Renamed Parent</Name>") +
                               Mod("Customer", "Alder:Kitchen",
                                   "<ParentRef><ListID>" + ListId("Customer", "Birch") + "</ListID></ParentRef>") +
                               Mod("Account", "Sales", "<Name>Revenue</Name>") +
                               Mod("ItemService", "Consulting", "<Name>Advice</Name>") +
                               Mod("Vendor", vendor, "<Name>Renamed Vendor</Name>") +
                               Mod("Class", "West", "<Name>Pacific</Name>"));
  }

  // The tables whose names of list records differ from the company file's.
  std::vector<std::string> TablesNamingOtherwise(platform::ado::Connection& db) const {
    roworacle::Options o;
    o.skip = {"companyactivity", "preferences"};
    std::vector<std::string> out;
    for (const auto& line : roworacle::CompareNames(roworacle::NamesFromCompany(company), db, o))
      out.push_back(line.substr(0, line.find(':')));
    return out;
  }
  std::string NameDifferences(platform::ado::Connection& db) const {
    roworacle::Options o;
    o.skip = {"companyactivity", "preferences"};
    std::string out;
    for (const auto& line : roworacle::CompareNames(roworacle::NamesFromCompany(company), db, o)) out += line + "\n";
    return out;
  }

  // A populate, the renames, and one refresh that leaves every name the
  // database keeps of a list record as the company file has it (the row
  // oracle's comparison of names), with every row still there.
  void Check(const ProgramDatabase& db);
};

// What a stale database shows once the company file has changed: the rows
// naming each renamed record, each kind of them in its own table.
inline const std::vector<std::string>& StaleAfterTheRenames() {
  static const std::vector<std::string> tables = {
      "customer.FullName",  "customer.ParentRef_FullName", "entity.FullName",
      "invoice.CustomerRef_FullName", "invoice.ClassRef_FullName", "invoicelinedetail.ItemRef_FullName",
      "invoicelinedetail.ClassRef_FullName", "account.FullName", "salesorpurchasedetail.AccountRef_FullName",
      "items.FullName", "bill.VendorRef_FullName", "itemservice.FullName"};
  return tables;
}

inline void RenameScenario::Check(const ProgramDatabase& db) {
  ProcResult r = RunProgram(db.Args("/GETALL"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(NameDifferences(*db.Open()), "") << "after the populate";

  Change();
  // Each kind of row naming them is stale now: the test sees every one.
  auto stale = TablesNamingOtherwise(*db.Open());
  for (const auto& t : StaleAfterTheRenames())
    EXPECT_NE(std::find(stale.begin(), stale.end(), t), stale.end()) << t << " names nothing renamed";

  ChooseRefreshTables(TablesListed(r.out));
  r = RunProgram(db.Args("/REFRESHDATABASE"));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(NameDifferences(*db.Open()), "") << "after the refresh";
  EXPECT_EQ(Lines(CompanyDifferences(company, *db.Open())), "") << "after the refresh";
}

}  // namespace dunmere_rt::testing
