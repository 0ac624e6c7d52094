// A plain client of the request processor, made through the class factory,
// runs every request family on a generated company.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "qbsim/CompanyFile.h"
#include "qbsim/Engine.h"
#include "qbsim/Sqlite.h"
#include "qbsim/tests/SimTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Text.h"

using namespace QbSimTest;
using platform::xml::ChildText;

namespace {

// One generated company serves the whole test, and the parts build on one another. The first
// invoice read gets a custom field value and then supplies the customer name for the entity
// filter, and the voided check is read back by its ID. The queries that expect what the generator
// made therefore come before the edits to the same records.
TEST(QbSimGenerate, GeneratedCompanyAnswersEveryRequestFamily) {
  auto path = (platform::testing::TestDir() / "gen.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 120;
  QbSim::HostInfo host;
  host.productName = QbSim::kFullFeaturedProduct;
  int written = QbSim::Generate(path, host, o);
  EXPECT_GT(written, 150);
  Client c(path);

  // Several requests travel in one message and are answered in the same order, so Rs and Status
  // take a position: 0 is the company, 1 the preferences.
  Response company(c.Send("<CompanyQueryRq/><PreferencesQueryRq/><HostQueryRq/>"));
  // The options above leave the sample flag alone, so the company must say it is not a sample. The
  // test of the same seed sets the flag and expects the opposite.
  EXPECT_EQ(ChildText(company.Rs(0).first_child(), "IsSampleCompany"), "false");
  EXPECT_EQ(company.Status(1), 0);

  // Every record type of the catalogue has records.
  for (auto type : {"Account", "Customer", "Vendor", "Employee", "OtherName", "StandardTerms", "DateDrivenTerms",
                    "Class", "SalesTaxCode", "ItemService", "ItemNonInventory", "ItemOtherCharge", "ItemInventory",
                    "ItemInventoryAssembly", "ItemFixedAsset", "ItemSubtotal", "ItemDiscount", "ItemPayment",
                    "ItemSalesTax", "ItemSalesTaxGroup", "ItemGroup", "Invoice", "ReceivePayment", "SalesReceipt",
                    "Estimate", "SalesOrder", "CreditMemo", "Bill", "BillPaymentCheck", "PurchaseOrder", "Check",
                    "CreditCardCharge", "JournalEntry", "Deposit", "TimeTracking", "InventoryAdjustment",
                    "PayrollItemWage", "Template", "PriceLevel", "VendorCredit", "ItemReceipt", "SalesTaxPaymentCheck",
                    "ARRefundCreditCard", "BuildAssembly", "UnitOfMeasureSet", "Vehicle", "VehicleMileage",
                    "BillingRate", "InventorySite", "ItemSites", "TransferInventory", "Currency",
                    "BillPaymentCreditCard", "CreditCardCredit", "Charge", "PayrollItemNonWage"}) {
    // Asking for the metadata alone brings back the count in retCount without the records, which
    // is enough to show that the type is not empty.
    Response r(c.Send(std::string("<") + type + "QueryRq metaData=\"MetaDataOnly\"></" + type + "QueryRq>"));
    EXPECT_GT(r.Rs().attribute("retCount").as_int(), 0) << type;
  }
  // Hierarchies, jobs, mixed queries.
  Response accounts(c.Send("<AccountQueryRq><FullName>Sales:Services</FullName></AccountQueryRq>"));
  // A full name joins the levels with colons, and the sublevel counts the parents: Sales:Services
  // has one parent, so its sublevel is 1.
  EXPECT_EQ(ChildText(accounts.Rs().first_child(), "Sublevel"), "1");
  Response entities(c.Send("<EntityQueryRq><IncludeRetElement>ListID</IncludeRetElement>"
                           "<IncludeRetElement>FullName</IncludeRetElement></EntityQueryRq>"));
  std::set<std::string> kinds;
  for (auto e : platform::xml::ChildElements(entities.Rs())) {
    kinds.insert(e.name());
    // The request names two elements to return, so a record with a third child would show that the
    // selection was not applied to its kind.
    EXPECT_EQ(platform::xml::ChildElements(e).size(), 2u);
  }
  // The set folds many records into their kinds, and comparing it whole fails on a missing kind as
  // well as on an unexpected one.
  EXPECT_EQ(kinds, (std::set<std::string>{"CustomerRet", "EmployeeRet", "OtherNameRet", "VendorRet"}));
  EXPECT_GT(Response(c.Send("<ItemQueryRq/><TermsQueryRq/>")).Values("ListID").size(), 10u);

  // Transactions: lines and links only when asked, custom fields by owner.
  Response inv(c.Send("<InvoiceQueryRq><MaxReturned>1</MaxReturned><IncludeLineItems>true</IncludeLineItems>"
                      "<IncludeLinkedTxns>true</IncludeLinkedTxns><OwnerID>0</OwnerID></InvoiceQueryRq>"));
  // This is a pugixml node handle into the parsed answer, not a copy, so inv has to stay alive
  // until the last use of first further down.
  auto first = inv.Rs().first_child();
  EXPECT_GT(platform::xml::Children(first, "InvoiceLineRet").size(), 0u);
  EXPECT_EQ(ChildText(first.child("LinkedTxn"), "TxnType"), "ReceivePayment");
  EXPECT_EQ(Response(c.Send("<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>")).Values("DataExtName"),
            std::vector<std::string>{"Region"});
  // The value is set on the very invoice read above, whose ID comes from its answer. The next
  // query fetches that invoice by ID and names owner 0 again, because custom fields are returned
  // only for the owners asked for.
  Response ext(c.Send("<DataExtModRq><DataExtMod><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
                      "<TxnDataExtType>Invoice</TxnDataExtType><TxnID>" + ChildText(first, "TxnID") +
                      "</TxnID><DataExtValue>North</DataExtValue></DataExtMod></DataExtModRq>"));
  EXPECT_EQ(ext.Status(), 0);
  Response withExt(c.Send("<InvoiceQueryRq><TxnID>" + ChildText(first, "TxnID") + "</TxnID><OwnerID>0</OwnerID></InvoiceQueryRq>"));
  EXPECT_EQ(ChildText(withExt.Rs().first_child().child("DataExtRet"), "DataExtValue"), "North");
  // The filter takes the customer name from the invoice already read, so at least that invoice has
  // to match, whatever names the generator chose.
  Response entityTxns(c.Send("<InvoiceQueryRq><EntityFilter><FullNameWithChildren>" +
                             ChildText(first.child("CustomerRef"), "FullName") +
                             "</FullNameWithChildren></EntityFilter></InvoiceQueryRq>"));
  EXPECT_GT(entityTxns.Values("TxnID").size(), 0u);

  // Void and the summary of every transaction.
  std::string check = Response(c.Send("<CheckQueryRq><MaxReturned>1</MaxReturned></CheckQueryRq>")).Values("TxnID")[0];
  // Voiding keeps the record, unlike deleting it: the same ID can still be queried afterwards, and
  // its amount has become 0.00.
  EXPECT_EQ(Response(c.Send("<TxnVoidRq><TxnVoidType>Check</TxnVoidType><TxnID>" + check + "</TxnID></TxnVoidRq>")).Status(), 0);
  EXPECT_EQ(Response(c.Send("<CheckQueryRq><TxnID>" + check + "</TxnID></CheckQueryRq>")).Values("Amount")[0], "0.00");
  EXPECT_GT(Response(c.Send("<TransactionQueryRq/>")).Values("TxnID").size(), 100u);

  // The deleted records the generator left.
  Response deleted(c.Send("<ListDeletedQueryRq><ListDelType>Customer</ListDelType></ListDeletedQueryRq>"
                          "<TxnDeletedQueryRq><TxnDelType>Estimate</TxnDelType></TxnDeletedQueryRq>"));
  // The second argument of Values picks the answer within the message: 0 holds the deleted
  // customers, 1 the deleted estimates. Comparing with a list of one name also fails if a second
  // customer was deleted.
  EXPECT_EQ(deleted.Values("FullName", 0), std::vector<std::string>{"Closed Account"});
  EXPECT_EQ(deleted.Values("TxnID", 1).size(), 1u);

  // Reports: an empty report unless a canned one was stored.
  EXPECT_EQ(Response(c.Send("<GeneralSummaryReportQueryRq><GeneralSummaryReportType>ProfitAndLossStandard"
                            "</GeneralSummaryReportType></GeneralSummaryReportQueryRq>")).Status(), 0);
  // Subscriptions need a connection only.
  std::string sub = c.rp->ProcessSubscription(
      Header() + "<QBXML><QBXMLSubscriptionMsgsRq><DataEventSubscriptionAddRq><DataEventSubscriptionAdd>"
                 "<SubscriberID>{1}</SubscriberID><COMCallbackInfo><AppName>x</AppName><ProgID>y</ProgID>"
                 "</COMCallbackInfo><DeliveryPolicy>DeliverAlways</DeliveryPolicy><TrackLostEvents>All</TrackLostEvents>"
                 "</DataEventSubscriptionAdd></DataEventSubscriptionAddRq></QBXMLSubscriptionMsgsRq></QBXML>");
  // The subscription goes straight to the request processor and not through Send, so its answer is
  // plain text here. Looking for the zero status code is enough, and the whole answer is printed
  // if it is not there.
  EXPECT_NE(sub.find("statusCode=\"0\""), std::string::npos) << sub;
}

// The same file name (in any folder) and options give the same company.
TEST(QbSimGenerate, TheSameSeedGivesTheSameCompany) {
  // The two files need separate folders because they must have the same name: the name goes into
  // the IDs, so two names in one folder would give two different dumps.
  std::filesystem::create_directories(platform::testing::TestDir() / "a");
  std::filesystem::create_directories(platform::testing::TestDir() / "b");
  auto a = (platform::testing::TestDir() / "a" / "books.qbw").string(),
       b = (platform::testing::TestDir() / "b" / "books.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 40;
  o.sample = true;
  QbSim::Generate(a, {}, o);
  QbSim::Generate(b, {}, o);
  // The dumps are compared as whole text, so a difference in an ID, a time stamp or the order of
  // the records is enough to fail.
  EXPECT_EQ(QbSim::Dump(a), QbSim::Dump(b));
  EXPECT_NE(QbSim::Dump(a, "Company").find("<IsSampleCompany>true</IsSampleCompany>"), std::string::npos);
  // The clock is asked through a static call and shared by the process, so one left fixed would
  // also hold still for the tests that run after this one.
  EXPECT_FALSE(platform::Clock::IsFixed()) << "generation leaves the clock as it found it";
}

// Every ListID, TxnID and TxnLineID a company file's dump holds (but the
// custom-field definitions' keys, which are their owner and name).
std::set<std::string> IdsOf(const std::string& path) {
  // A set, because an ID can stand in several places of the dump, in its own record and in those
  // that refer to it, and should count once.
  std::set<std::string> ids;
  const std::string dump = QbSim::Dump(path);
  for (const std::string tag : {"<ListID>", "<TxnID>", "<TxnLineID>"})
    for (auto at = dump.find(tag); at != std::string::npos; at = dump.find(tag, at + 1)) {
      const auto from = at + tag.size();
      // The ID runs from the end of the tag to the next angle bracket. In <TxnID>1A-5</TxnID> the
      // tag is 7 characters long and the next bracket is at 11, so 4 characters are taken: 1A-5.
      std::string id = dump.substr(from, dump.find('<', from) - from);
      if (!id.starts_with("DEF-")) ids.insert(std::move(id));
    }
  return ids;
}

// QuickBooks' IDs end in a part that differs from file to file. Generated
// companies count their records alike on one fixed clock, so each takes a
// number of its own from its file's name and options: two files never share
// an ID, while their counters run alike. Given the same number, two share
// them, as a test of a database moved between such files needs.
TEST(QbSimGenerate, EachCompanyGivesIdsOfItsOwnUnlessToldToShare) {
  const auto dir = platform::testing::TestDir();
  QbSim::GenerateOptions o;
  o.scale = 30;
  // Makes a company under the given name and returns its IDs. The name matters as much as the
  // options, since both decide the number its IDs end in.
  auto file = [&](const char* name, QbSim::GenerateOptions options) {
    const std::string path = (dir / name).string();
    QbSim::Generate(path, {}, options);
    return IdsOf(path);
  };
  auto counters = [](const std::set<std::string>& ids) {
    std::set<std::string> out;
    // Keeps the part before the hyphen, the running counter: 1A-77 becomes 1A. An ID without a
    // hyphen would be kept whole, since find then gives npos.
    for (const auto& id : ids) out.insert(id.substr(0, id.find('-')));
    return out;
  };
  // Counts the IDs of x that y holds too. 0 means the companies are apart, and a large number that
  // they meet.
  auto shared = [](const std::set<std::string>& x, const std::set<std::string>& y) {
    return std::count_if(x.begin(), x.end(), [&](const std::string& id) { return y.count(id) > 0; });
  };
  QbSim::GenerateOptions seed2 = o;
  seed2.seed = 2;
  // a and b differ in their name alone, while c differs from a in both name and seed.
  const auto a = file("a.qbw", o), b = file("b.qbw", o), c = file("c.qbw", seed2);
  // Empty sets share nothing and have equal counters, so the checks below would pass without IDs
  // to compare. This stops the test in that case.
  ASSERT_GT(a.size(), 100u);
  // Equal counters together with no shared ID show that the files differ only in the part after
  // the hyphen.
  EXPECT_EQ(counters(a), counters(b));
  EXPECT_EQ(shared(a, b), 0) << "two names, the same options";
  EXPECT_EQ(shared(a, c), 0) << "two names and seeds";

  QbSim::GenerateOptions same = o;
  // A number given here replaces the one taken from name and options. Its value does not matter,
  // only that d, e and f get the same one.
  same.idSeconds = 12345;
  QbSim::GenerateOptions sameOther = seed2;
  sameOther.idSeconds = 12345;
  const auto d = file("d.qbw", same), e = file("e.qbw", same), f = file("f.qbw", sameOther);
  // With the number given, the file name no longer has a part in the IDs: d and e have different
  // names and equal options, and their sets are equal.
  EXPECT_EQ(d, e);
  // f has another seed, so its records differ from those of d and the sets need not be equal. The
  // counters still run alike, so many IDs are the same.
  EXPECT_GT(shared(d, f), 100) << "told to share, other records meet by their IDs";
}

TEST(QbSimGenerate, GeneratedRecordsFillTheOptionalFieldsOfTheirLayout) {
  auto path = (platform::testing::TestDir() / "full.qbw").string();
  QbSim::GenerateOptions o;
  o.scale = 40;
  QbSim::Generate(path, {}, o);
  Client c(path);
  Response cust(c.Send("<CustomerQueryRq><MaxReturned>1</MaxReturned><OwnerID>0</OwnerID></CustomerQueryRq>"));
  auto cr = cust.Rs().first_child();
  // A null pugixml node can be read without harm and gives empty texts, so without this stop a
  // missing customer would show up as a row of failures about its fields.
  ASSERT_TRUE(cr);
  // Leaves of each type, inside aggregates too, each in its layout order.
  for (auto f : {"Salutation", "MiddleName", "Fax", "Email", "CreditLimit", "JobStartDate", "IsStatementWithParent",
                 "PreferredDeliveryMethod", "ExternalGUID", "AccountNumber"})
    EXPECT_FALSE(ChildText(cr, f).empty()) << f;
  EXPECT_FALSE(ChildText(cr.child("ShipAddress"), "City").empty());
  EXPECT_FALSE(ChildText(cr, "NameOnCard").empty()) << "the layout holds the card fields flat";
  // The loop above has shown that the salutation is not empty, so this bounds a text that was
  // really filled in.
  EXPECT_LE(ChildText(cr, "Salutation").size(), 15u) << "texts keep to the field's length";
  EXPECT_FALSE(cr.child("CurrencyRef")) << "no reference to a record that does not exist";
  EXPECT_EQ(ChildText(cr, "SpecialAccountType"), "");

  Response inv(c.Send("<InvoiceQueryRq><MaxReturned>1</MaxReturned><IncludeLineItems>true</IncludeLineItems></InvoiceQueryRq>"));
  auto ir = inv.Rs().first_child();
  ASSERT_TRUE(ir);
  for (auto f : {"PONumber", "DueDate", "ShipDate", "FOB", "Other", "IsPending", "IsToBePrinted"})
    EXPECT_FALSE(ChildText(ir, f).empty()) << f;
  // Dates are written year first with fixed widths, so comparing them as text gives their order in
  // time: 2024-02-01 sorts after 2024-01-31.
  EXPECT_GE(ChildText(ir, "DueDate"), ChildText(ir, "TxnDate"));
  // Lines are filled too, with one alternative of each choice: a line with
  // a Rate gets no RatePercent.
  auto line = ir.child("InvoiceLineRet");
  ASSERT_TRUE(line);
  EXPECT_FALSE(ChildText(line, "ServiceDate").empty());
  EXPECT_FALSE(ChildText(line, "Rate").empty());
  EXPECT_FALSE(line.child("RatePercent"));
  // The totals still add up: no tax rate was made up after them. An invoice
  // has no TotalAmount of its own (its layout gives Subtotal and tax only).
  EXPECT_EQ(ChildText(ir, "SalesTaxPercentage"), "");
  EXPECT_EQ(ChildText(ir, "SalesTaxTotal"), "0.00");
  EXPECT_FALSE(ir.child("TotalAmount"));
}

}  // namespace

namespace {

// The longest text of each element name (its record type's field) a
// company's records hold, counted in characters.
std::map<std::string, std::size_t> Longest(const std::string& path, const std::string& type, const char* field) {
  // Walks the dump from its root through the message set and each answer to the records, and keeps
  // one maximum for each record element. A name seen for the first time starts at 0.
  std::map<std::string, std::size_t> out;
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(path, type));
  for (auto rs : platform::xml::ChildElements(d.document_element().first_child()))
    for (auto r : platform::xml::ChildElements(rs)) {
      auto& m = out[r.name()];
      // The limits count characters, not bytes: an accented letter takes two bytes in UTF-8 but
      // one place in the field.
      m = std::max(m, platform::Utf8Length(ChildText(r, field)));
    }
  return out;
}

// Two halves that need each other. The first reads the stored records of three editions and finds
// no text too long; the second shows that names do reach their limits, without which a company of
// short names would pass.
TEST(QbSimGenerate, AGeneratedCompanyHoldsNamesAtTheirLimitsAndNothingLonger) {
  struct Edition {
    const char* country;
    bool online;
  };
  for (const Edition& e : {Edition{"US", false}, Edition{"CA", false}, Edition{"US", true}}) {
    SCOPED_TRACE(std::string(e.country) + (e.online ? " online" : ""));
    // Each edition gets a file of its own: US.qbw, CA.qbw and USo.qbw.
    auto path = (platform::testing::TestDir() / (std::string(e.country) + (e.online ? "o" : "") + ".qbw")).string();
    QbSim::HostInfo host;
    host.productName = QbSim::kFullFeaturedProduct;
    host.country = e.country;
    host.online = e.online;
    QbSim::GenerateOptions o;
    o.scale = 60;
    o.namesAtLimits = true;
    QbSim::Generate(path, host, o);
    // The records are read from the database as stored, not through queries, so nothing an answer
    // leaves out or reshapes can hide a long text.
    auto f = QbSim::CompanyFile::Open(path);
    QbSim::Stmt s(f->db(), "SELECT xml FROM records");
    int records = 0;
    while (s.Step()) {
      pugi::xml_document d;
      ASSERT_TRUE(platform::xml::Parse(d, s.Text(0)).ok);
      // The country and the online flag go along so that a record is measured by the limits of the
      // edition it was made for. An empty result means that nothing was refused.
      auto refused = QbSim::RefuseTooLong(d.document_element(), {}, e.country, e.online);
      EXPECT_FALSE(refused) << refused->message;
      ++records;
    }
    // Guards the loop above, which would pass without checking anything if the table held no
    // records.
    EXPECT_GT(records, 100);
  }
  auto path = (platform::testing::TestDir() / "limits.qbw").string();
  QbSim::GenerateOptions o;
  o.namesAtLimits = true;
  QbSim::Generate(path, {}, o);
  // Longest returns a map, and indexing it with a name it does not hold gives 0, so a company
  // without customers fails here too.
  EXPECT_EQ(Longest(path, "Customer", "Name")["CustomerRet"], 41u);
  // Five names of 41 characters joined by four colons: 5 * 41 + 4 = 209. This length is reached
  // only if the hierarchy is deep and its names are long.
  EXPECT_EQ(Longest(path, "Customer", "FullName")["CustomerRet"], 209u);
  EXPECT_EQ(Longest(path, "Vendor", "Name")["VendorRet"], 41u);
  for (const char* type : {"ItemService", "Account", "Class"}) {
    EXPECT_EQ(Longest(path, type, "Name")[std::string(type) + "Ret"], 31u) << type;
    // The same sum for names of 31 characters: 5 * 31 + 4 = 159.
    EXPECT_EQ(Longest(path, type, "FullName")[std::string(type) + "Ret"], 159u) << type;
  }
  EXPECT_EQ(Longest(path, "StandardTerms", "Name")["StandardTermsRet"], 31u);
}

}  // namespace
