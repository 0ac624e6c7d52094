// A record whose type a user changes in QuickBooks' windows (an item, a
// term, an other name): the same record (ListID, name, custom fields, the fields both
// types have) answered from then on by its new type's queries as modified at
// the change, never by its old type's, and logged as deleted by none; the
// changes QuickBooks refuses leave the record as it was.
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/OleDate.h"
#include "platform/runtime/Text.h"
#include "qbsim/tests/SimTestSupport.h"

using namespace QbSimTest;
using platform::xml::Child;
using platform::xml::ChildText;

namespace {

struct Company {
  std::string path = (platform::testing::TestDir() / "items.qbw").string();
  Company() {
    platform::Clock::SetDate(platform::OleDate::FromParts(2022, 3, 4, 9, 0, 0));
    QbSim::GenerateOptions o;
    o.scale = 5;
    QbSim::HostInfo host;
    host.productName = QbSim::kFullFeaturedProduct;  // with units of measure
    QbSim::Generate(path, host, o);
  }
  ~Company() { platform::Clock::UseReal(); }
  // The record as ItemQuery answers it, with its custom fields.
  std::string Item(Client& c, const std::string& fullName) {
    return c.Send("<ItemQueryRq><FullName>" + fullName + "</FullName><OwnerID>0</OwnerID></ItemQueryRq>");
  }
};

std::string Field(pugi::xml_node ret, const char* path) {
  pugi::xml_node n = ret;
  std::string p = path;
  for (std::size_t at = 0, slash; (slash = p.find('/', at)) != std::string::npos; at = slash + 1)
    n = Child(n, p.substr(at, slash - at));
  return ChildText(n, p.substr(p.rfind('/') + 1));
}

// The type a record's Ret element names ("ItemServiceRet": "ItemService").
std::string TypeOf(pugi::xml_node ret) {
  const std::string name = ret.name();
  return name.substr(0, name.size() - 3);
}

// Changes the record's type at that hour of 2022-03-05; the hour as a
// modified date's text begins.
std::string ChangeTypeAt(const std::string& company, const std::string& id, const char* to, int hour) {
  platform::Clock::SetDate(platform::OleDate::FromParts(2022, 3, 5, hour, 0, 0));
  QbSim::ChangeType(company, id, to);
  return "2022-03-05T" + platform::IntToText(hour);
}

// What every change of type leaves, `old` and `now` the record as its query
// answered it before and after: a new EditSequence and the change's
// TimeModified; its new type's refresh finds it changed (active or not), as
// does its list's combined query asked for the records changed since with
// their ListID alone, under its new type; its old type's queries and the
// deleted records know it no more.
void ExpectAnsweredAsItsNewTypeOnly(Client& c, pugi::xml_node old, pugi::xml_node now, const std::string& at,
                                    const std::string& what) {
  const std::string from = TypeOf(old), to = TypeOf(now), id = ChildText(old, "ListID");
  EXPECT_NE(ChildText(now, "EditSequence"), ChildText(old, "EditSequence")) << what;
  EXPECT_EQ(ChildText(now, "TimeModified").substr(0, 19), at + ":00:00") << what;
  Response changed(c.Send("<" + to + "QueryRq><FromModifiedDate>" + at +
                          ":00:00</FromModifiedDate><ActiveStatus>All</ActiveStatus></" + to + "QueryRq>"));
  EXPECT_EQ(changed.Values("ListID"), std::vector<std::string>{id}) << what;
  const std::string list = to.starts_with("Item") ? "Item" : to.ends_with("Terms") ? "Terms" : "Entity";
  Response listed(c.Send("<" + list + "QueryRq><ActiveStatus>All</ActiveStatus><FromModifiedDate>" + at +
                         ":00:00</FromModifiedDate><IncludeRetElement>ListID</IncludeRetElement></" + list +
                         "QueryRq>"));
  std::vector<std::string> answered;
  for (auto r : platform::xml::ChildElements(listed.Rs()))
    for (auto e : platform::xml::ChildElements(r))
      answered.push_back(std::string(r.name()) + " " + e.name() + " " + e.text().get());
  EXPECT_EQ(answered, std::vector<std::string>{to + "Ret ListID " + id}) << what;
  Response oldType(c.Send("<" + from + "QueryRq><ListID>" + id + "</ListID></" + from + "QueryRq>"));
  EXPECT_TRUE(oldType.Values("ListID").empty()) << what;
  Response deleted(c.Send("<ListDeletedQueryRq><ListDelType>" + from + "</ListDelType></ListDeletedQueryRq>"));
  for (const auto& gone : deleted.Values("ListID")) EXPECT_NE(gone, id) << what;
}

TEST(QbSimItemConversion, TheItemIsAnsweredAsItsNewTypeKeepingWhatBothTypesHold) {
  struct Case {
    const char* item;
    const char* to;
    std::vector<const char*> kept;   // fields (a/b for a part's) the new type holds as they were
    std::vector<std::pair<const char*, const char*>> moved;  // a field of the old type, and where it stands now
    std::vector<const char*> gone;   // fields the new type has not
  } cases[] = {
      {"Consulting", "ItemNonInventory", {"SalesOrPurchase/Desc", "SalesOrPurchase/Price", "SalesTaxCodeRef/ListID"}, {}, {}},
      {"Repair", "ItemOtherCharge", {"SalesAndPurchase/PurchaseCost", "SalesAndPurchase/ExpenseAccountRef/ListID"}, {}, {}},
      {"Fittings", "ItemService", {"SalesAndPurchase/SalesPrice"}, {}, {"ManufacturerPartNumber"}},
      {"Cable", "ItemInventory", {"ManufacturerPartNumber", "UnitOfMeasureSetRef/ListID"},
       {{"SalesOrPurchase/Desc", "SalesDesc"}, {"SalesOrPurchase/Price", "SalesPrice"},
        {"SalesOrPurchase/AccountRef/ListID", "IncomeAccountRef/ListID"}},
       {"SalesOrPurchase"}},
  };
  Company co;
  Client c(co.path);
  int hour = 9;
  for (const auto& k : cases) {
    Response before(co.Item(c, k.item));
    auto old = before.Rs().first_child();
    const std::string at = ChangeTypeAt(co.path, ChildText(old, "ListID"), k.to, ++hour);

    Response after(co.Item(c, k.item));
    auto now = after.Rs().first_child();
    EXPECT_EQ(std::string(now.name()), std::string(k.to) + "Ret") << k.item;
    for (const char* f : {"ListID", "Name", "FullName", "IsActive", "TimeCreated", "Sublevel", "BarCodeValue",
                          "DataExtRet/DataExtValue"})
      EXPECT_EQ(Field(now, f), Field(old, f)) << k.item << " " << f;
    for (const char* f : k.kept) {
      EXPECT_FALSE(Field(old, f).empty()) << k.item << " " << f;
      EXPECT_EQ(Field(now, f), Field(old, f)) << k.item << " " << f;
    }
    for (const auto& [was, is] : k.moved) EXPECT_EQ(Field(now, is), Field(old, was)) << k.item << " " << is;
    for (const char* f : k.gone) EXPECT_FALSE(Child(now, f)) << k.item << " " << f;
    ExpectAnsweredAsItsNewTypeOnly(c, old, now, at, k.item);
    if (std::string_view(k.to) == "ItemInventory") {
      EXPECT_EQ(Field(now, "COGSAccountRef/FullName"), "Cost of Goods Sold");
      EXPECT_EQ(Field(now, "AssetAccountRef/FullName"), "Inventory Asset");
      EXPECT_EQ(Field(now, "QuantityOnHand"), "0");
    }
  }
}

// A term switched between standard and date driven in Edit Terms: its
// days carried as the day of the month it falls due and back, the fields
// the new type has not gone, its name, active status and discount kept.
TEST(QbSimTermsConversion, TheTermIsAnsweredAsItsNewTypeWithItsDaysAsTheNewTypeCountsThem) {
  struct Case {
    const char* term;
    const char* to;
    std::vector<std::pair<const char*, const char*>> fields;  // the new type's fields, and their values
    std::vector<const char*> gone;
  } cases[] = {
      {"Net 30", "DateDrivenTerms", {{"DayOfMonthDue", "30"}}, {"StdDueDays"}},
      {"Due on receipt", "DateDrivenTerms", {{"DayOfMonthDue", "1"}}, {"StdDueDays"}},
      {"2% 10 Net 45", "DateDrivenTerms",
       {{"DayOfMonthDue", "31"}, {"DiscountDayOfMonth", "10"}, {"DiscountPct", "2.00"}, {"IsActive", "false"}},
       {"StdDueDays", "StdDiscountDays"}},
      {"15th of month", "StandardTerms", {{"StdDueDays", "15"}}, {"DayOfMonthDue", "DueNextMonthDays"}},
      {"2% 10 Net 45", "StandardTerms",
       {{"StdDueDays", "31"}, {"StdDiscountDays", "10"}, {"DiscountPct", "2.00"}, {"IsActive", "false"}},
       {"DayOfMonthDue", "DiscountDayOfMonth"}},
  };
  Company co;
  Client c(co.path);
  ASSERT_NE(c.Send("<StandardTermsAddRq><StandardTermsAdd><Name>2% 10 Net 45</Name><IsActive>false</IsActive>"
                   "<StdDueDays>45</StdDueDays><StdDiscountDays>10</StdDiscountDays><DiscountPct>2.00</DiscountPct>"
                   "</StandardTermsAdd></StandardTermsAddRq>")
                .find("statusCode=\"0\""),
            std::string::npos);
  int hour = 9;
  for (const auto& k : cases) {
    Response before(c.Send("<TermsQueryRq><FullName>" + std::string(k.term) + "</FullName></TermsQueryRq>"));
    auto old = before.Rs().first_child();
    const std::string id = ChildText(old, "ListID");
    ASSERT_FALSE(id.empty()) << k.term;
    const std::string at = ChangeTypeAt(co.path, id, k.to, ++hour);

    Response after(c.Send("<TermsQueryRq><ListID>" + id + "</ListID></TermsQueryRq>"));
    auto now = after.Rs().first_child();
    EXPECT_EQ(std::string(now.name()), std::string(k.to) + "Ret") << k.term;
    for (const char* f : {"ListID", "Name", "TimeCreated"}) EXPECT_EQ(ChildText(now, f), ChildText(old, f)) << k.term << " " << f;
    for (const auto& [f, v] : k.fields) EXPECT_EQ(ChildText(now, f), v) << k.term << " " << f;
    for (const char* f : k.gone) EXPECT_FALSE(Child(now, f)) << k.term << " " << f;
    ExpectAnsweredAsItsNewTypeOnly(c, old, now, at, k.term);
  }
}

// An other name made a customer, a vendor or an employee (Change Other Name
// Types): its name, active status, contact fields and address carried as the
// new type holds them, what a new record of that type has filled in, and the
// check written to it naming it still.
TEST(QbSimOtherNameConversion, TheNameIsAnsweredAsItsNewTypeAndItsTransactionsNameItStill) {
  struct Case {
    const char* name;
    const char* to;
    const char* address;  // the new type's address
    std::vector<const char*> kept;
    std::vector<std::pair<const char*, const char*>> filled;  // what a new record of the type has
    std::vector<const char*> gone;
  } cases[] = {
      {"Harbour Board", "Customer", "BillAddress", {"CompanyName", "Contact", "AltContact", "AccountNumber"},
       {{"FullName", "Harbour Board"}, {"Sublevel", "0"}, {"Balance", "0.00"}, {"TotalBalance", "0.00"},
        {"JobStatus", "None"}},
       {}},
      {"Ida Lowe", "Vendor", "VendorAddress", {"CompanyName", "Contact", "AccountNumber"}, {{"Balance", "0.00"}},
       {"FullName", "Sublevel"}},
      {"Sam Ortiz", "Employee", "EmployeeAddress", {"FirstName", "LastName", "AccountNumber"}, {},
       {"CompanyName", "Contact", "AltContact", "OtherNameAddressBlock", "FullName", "Balance"}},
  };
  Company co;
  Client c(co.path);
  int hour = 9;
  for (const auto& k : cases) {
    const std::string first(std::string_view(k.name).substr(0, std::string_view(k.name).find(' ')));
    const std::string id = Added(
        c, std::string("<OtherNameAddRq><OtherNameAdd><Name>") + k.name + "</Name><IsActive>false</IsActive>"
           "<CompanyName>" + k.name + " Ltd</CompanyName><FirstName>" + first + "</FirstName><LastName>Surname"
           "</LastName><OtherNameAddress><Addr1>" + k.name + "</Addr1><Addr2>4 Quay Road</Addr2><City>Portsmouth"
           "</City><State>NH</State><PostalCode>03801</PostalCode></OtherNameAddress><Phone>603-555-0101</Phone>"
           "<Email>accounts@example.com</Email><Contact>Ann Lee</Contact><AltContact>Bo Chen</AltContact>"
           "<AccountNumber>ACC-77</AccountNumber><Notes>Paid by check</Notes></OtherNameAdd></OtherNameAddRq>");
    const std::string checkId = Added(
        c, "<CheckAddRq><CheckAdd><AccountRef><FullName>Checking</FullName></AccountRef><PayeeEntityRef><ListID>" + id +
               "</ListID></PayeeEntityRef><ExpenseLineAdd><AccountRef><FullName>Expenses:Rent</FullName></AccountRef>"
               "<Amount>1250000.00</Amount></ExpenseLineAdd></CheckAdd></CheckAddRq>");
    const std::string checkQuery =
        "<CheckQueryRq><EntityFilter><ListID>" + id + "</ListID></EntityFilter></CheckQueryRq>";
    Response before(c.Send("<OtherNameQueryRq><ListID>" + id + "</ListID></OtherNameQueryRq>"));
    Response checkBefore(c.Send(checkQuery));
    auto old = before.Rs().first_child();
    const std::string at = ChangeTypeAt(co.path, id, k.to, ++hour);

    Response after(c.Send("<" + std::string(k.to) + "QueryRq><ListID>" + id + "</ListID></" + k.to + "QueryRq>"));
    auto now = after.Rs().first_child();
    EXPECT_EQ(std::string(now.name()), std::string(k.to) + "Ret") << k.name;
    for (const char* f : {"ListID", "Name", "IsActive", "TimeCreated", "Phone", "Email", "Notes"})
      EXPECT_EQ(ChildText(now, f), ChildText(old, f)) << k.name << " " << f;
    for (const char* f : k.kept) EXPECT_EQ(ChildText(now, f), ChildText(old, f)) << k.name << " " << f;
    for (const char* f : {"Addr1", "Addr2", "City", "State", "PostalCode"})
      EXPECT_EQ(Field(now, (std::string(k.address) + "/" + f).c_str()), Field(old, (std::string("OtherNameAddress/") + f).c_str()))
          << k.name << " " << f;
    for (const auto& [f, v] : k.filled) EXPECT_EQ(ChildText(now, f), v) << k.name << " " << f;
    for (const char* f : k.gone) EXPECT_FALSE(Child(now, f)) << k.name << " " << f;
    EXPECT_FALSE(Child(now, "OtherNameAddress")) << k.name;
    ExpectAnsweredAsItsNewTypeOnly(c, old, now, at, k.name);

    // The list of names answers it as its new type; the check names it
    // still, unchanged.
    Response entity(c.Send("<EntityQueryRq><ListID>" + id + "</ListID></EntityQueryRq>"));
    EXPECT_EQ(std::string(entity.Rs().first_child().name()), std::string(k.to) + "Ret") << k.name;
    Response paid(c.Send(checkQuery));
    EXPECT_EQ(paid.Values("TxnID"), std::vector<std::string>{checkId}) << k.name;
    EXPECT_EQ(Field(paid.Rs().first_child(), "PayeeEntityRef/FullName"), k.name);
    EXPECT_EQ(ChildText(paid.Rs().first_child(), "TimeModified"), ChildText(checkBefore.Rs().first_child(), "TimeModified"))
        << k.name;
  }
  // Made a customer, it takes an invoice and owes it.
  Response invoice(c.Send("<InvoiceAddRq><InvoiceAdd><CustomerRef><FullName>Harbour Board</FullName></CustomerRef>"
                          "<InvoiceLineAdd><ItemRef><FullName>Consulting</FullName></ItemRef><Quantity>2</Quantity>"
                          "<Rate>1500.00</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"));
  ASSERT_EQ(invoice.Status(), 0);
  Response owes(c.Send("<CustomerQueryRq><FullName>Harbour Board</FullName></CustomerQueryRq>"));
  EXPECT_EQ(ChildText(owes.Rs().first_child(), "Balance"), ChildText(invoice.Rs().first_child(), "BalanceRemaining"));
}

TEST(QbSimTypeConversion, AChangeQuickBooksRefusesLeavesTheRecordAsItWas) {
  struct Case {
    const char* item;  // a full name, or a ListID of no item
    const char* to;
    const char* says;
  } cases[] = {
      {"Part 100", "ItemService", "cannot be changed to type ItemService"},
      {"Consulting", "ItemGroup", "cannot be changed to type ItemGroup"},
      {"Consulting", "ItemService", "cannot be changed to type ItemService"},
      {"Consulting", "Customer", "cannot be changed to type Customer"},
      {"Consulting", "StandardTerms", "cannot be changed to type StandardTerms"},
      {"Owner", "Vendor", "is already in use"},  // a customer of that name was read in
      {"Installation:Evening", "ItemNonInventory", "A sub-item or an item with sub-items"},
      {"Installation", "ItemOtherCharge", "A sub-item or an item with sub-items"},
      {"8000FFFF-1", "ItemService", "cannot be found"},
  };
  Company co;
  QbSim::ImportResponse(co.path, "<QBXML><QBXMLMsgsRs><CustomerQueryRs><CustomerRet><ListID>8000FFF0-1</ListID>"
                                 "<Name>Owner</Name><FullName>Owner</FullName><Sublevel>0</Sublevel></CustomerRet>"
                                 "</CustomerQueryRs></QBXMLMsgsRs></QBXML>");
  const std::string dump = QbSim::Dump(co.path);
  for (const auto& k : cases) {
    std::string id = k.item;
    if (id == "Owner") {
      Client c(co.path);
      Response r(c.Send("<OtherNameQueryRq><FullName>Owner</FullName></OtherNameQueryRq>"));
      id = ChildText(r.Rs().first_child(), "ListID");
    } else if (id.find('-') == std::string::npos) {
      Client c(co.path);
      Response r(co.Item(c, k.item));
      id = ChildText(r.Rs().first_child(), "ListID");
    }
    try {
      QbSim::ChangeType(co.path, id, k.to);
      ADD_FAILURE() << k.item << " to " << k.to << " was not refused";
    } catch (const platform::ComponentError& e) {
      EXPECT_NE(e.Description.find(k.says), std::string::npos) << k.item << ": " << e.Description;
    }
    EXPECT_EQ(QbSim::Dump(co.path), dump) << k.item;
  }
}

}  // namespace
