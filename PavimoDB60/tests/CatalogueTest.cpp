// The table catalogue: its rows and keys, the lookups clients rely on, and
// which tables the connected QuickBooks can fill.
#include <gtest/gtest.h>

#include <set>

#include "PavimoDB60/PvDatabase.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "PavimoDB60/QBTable.h"
#include "PavimoDB60/QueryBlocks.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "PavimoDB60/tests/TestSupport.h"
#include "Pavimo60/session/PavimoGlobals.h"

namespace PavimoDB60 {
namespace {

using platform::Variant;
using testing::ErrorOf;

// Walks the tables depth first through ChildTables. A row's children are visited only when its
// pointer is new to the set, so a row shared by several parents is counted once and a cycle among
// the tables could not recurse forever.
void CountRows(const std::shared_ptr<QBTables>& tables, std::set<const QBTable*>& seen) {
  for (const auto& row : *tables)
    if (seen.insert(row.get()).second) CountRows(row->ChildTables(), seen);
}

// Compares the catalogue with the record types by position as well as by number: the record type
// at index i must be the row at i + 1, because positions in the catalogue start at 1.
TEST(Catalogue, RowsAndTheMainProgramsList) {
  auto cat = ThreadCatalogue();
  const auto types = Pavimo60::RecordTypes();
  ASSERT_EQ(std::size_t(cat->Count()), types.size());
  std::set<const QBTable*> all;
  CountRows(cat, all);
  EXPECT_EQ(all.size(), types.size() + Pavimo60::DetailTables().size())
      << "the rows and the tables reached only through their parents";
  // A row is selectable from the version its record type names.
  for (std::size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(cat->Item(i + 1)->SelectableVersion().Raw(), types[i].minVersion) << types[i].name;

  // The string key is the name without its space, while Name keeps the space and TableName is in
  // lower case.
  auto so = cat->Item(std::string_view("SalesOrder"));
  EXPECT_EQ(so->Name(), "Sales Order");
  EXPECT_EQ(so->TableName(), "salesorder");
  EXPECT_EQ(so->EnumValue(), 52);
  EXPECT_EQ(so->SelectableVersion(), platform::Currency::Parse("2.1").value());
  EXPECT_EQ(so->ProductRequired(), qbProductPremier);
  EXPECT_TRUE(so->IsTxn() && so->HasLineItems() && so->HasLinkedTxns() && so->HasDataExts());
  // Keys ignore case, and both spellings must give the same row object, since comparing shared
  // pointers compares addresses.
  EXPECT_EQ(cat->Item(std::string_view("salesorder")), so);
  // The display name is no key here. An unknown key raises invalid procedure call, whereas a
  // position past the end, tested below, raises subscript out of range.
  EXPECT_EQ(ErrorOf([&] { cat->Item(Variant("Sales Order")); }).Number, platform::vb::kInvalidProcedureCall);
  EXPECT_FALSE(cat->ItemExists(Variant("Sales Order")));
  EXPECT_EQ(cat->Item(Variant(1))->Name(), "Applied To Txn Detail");
  EXPECT_EQ(ErrorOf([&] { cat->Item(Variant(cat->Count() + 1)); }).Number, platform::vb::kSubscriptOutOfRange);

  // Spot checks of the rows' data, where a slip would send the wrong query.
  auto items = cat->Item(std::string_view("Items"));
  EXPECT_EQ(items->TableName(), "Items");
  EXPECT_TRUE(items->IsAggregate() && items->CanSelectChildren() && items->HasDataExts());
  EXPECT_EQ(items->QBOEVersion(), platform::Currency::FromInt(2));
  EXPECT_EQ(cat->Item(std::string_view("ItemFixedAsset"))->ObjectType(), 61);
  EXPECT_EQ(cat->Item(std::string_view("Charge"))->TableName(), "charge");
  EXPECT_EQ(cat->Item(std::string_view("CustomerMessage"))->TableName(), "customermsg");
  EXPECT_EQ(cat->Item(std::string_view("ItemSalesTax"))->InternationalSupport(), qbNationalUSOnly);
  EXPECT_EQ(cat->Item(std::string_view("Account"))->InternationalSupport(), qbNationalAll);
  EXPECT_EQ(cat->Item(std::string_view("BillPaymentCheck"))->ParentName(), "Bill Payment");
  // The parent link goes one way here: the row above names Bill Payment as its parent, yet Bill
  // Payment lists no children, so a walk down from it does not reach the check row.
  EXPECT_EQ(cat->Item(std::string_view("BillPayment"))->ChildTables()->Count(), 0);
}

TEST(Catalogue, ChildTablesShareTheCatalogueRows) {
  auto cat = ThreadCatalogue();
  auto items = cat->Item(std::string_view("Items"))->ChildTables();
  EXPECT_EQ(std::size_t(items->Count()), Pavimo60::ChildrenOf(*Pavimo60::FindRecordType("Items")).size());
  // A child list is keyed by display name, with the space, unlike the catalogue itself. The row
  // found is the catalogue's own object, not a copy.
  EXPECT_EQ(items->Item(std::string_view("Item Service")), cat->Item(std::size_t(44)));
  EXPECT_EQ(ErrorOf([&] { items->Item(std::string_view("ItemService")); }).Number,
            platform::vb::kInvalidProcedureCall);

  auto invoice = cat->Item(std::string_view("Invoice"))->ChildTables();
  ASSERT_EQ(invoice->Count(), 3);
  EXPECT_EQ(invoice->Item(std::size_t(1))->TableName(), "invoicelinedetail");
  EXPECT_EQ(invoice->Item(std::size_t(3)), cat->Item(std::string_view("LinkedTxnDetail")));
  EXPECT_EQ(cat->Item(std::string_view("PriceLevel"))->ChildTables()->Item(std::size_t(1))->TableName(),
            "pricelevelperitemdetail");

  // Lookups by table value always walk the thread's catalogue.
  EXPECT_EQ(cat->ItemByEnumVal(52)->Name(), "Sales Order");
  // Zero is a real table value, that of the first row, so it cannot serve as a marker for no
  // table.
  EXPECT_EQ(cat->ItemByEnumVal(0)->Name(), "Applied To Txn Detail");
  // An unknown table value gives null instead of raising, unlike the lookups by key or position,
  // so callers have to check the result.
  EXPECT_EQ(cat->ItemByEnumVal(99), nullptr);
  // Sales Order is not among the invoice's three children, yet it is found.
  EXPECT_EQ(invoice->ItemByEnumVal(52)->Name(), "Sales Order");
}

TEST(Catalogue, AddKeysAndNamesRows) {
  auto t = QBTables::Create();
  // With an empty table name, Add derives one from the display name: "Price Level" becomes
  // "pricelevel", and the row's key is "PriceLevel".
  auto pl = t->Add("Price Level", "", 57, 64, platform::Currency::FromInt(4), false, false, false, false, false);
  EXPECT_EQ(pl->TableName(), "pricelevel");
  EXPECT_EQ(t->Item(std::string_view("PriceLevel")), pl);
  // A table name that is given is kept as it stands; derivation would have made "customermessage".
  EXPECT_EQ(t->Add("Customer Message", "customermsg", 30, 30, {}, false, false, false, false, false)->TableName(),
            "customermsg");
  EXPECT_EQ(ErrorOf([&] { t->Add("Price Level", "", 0, 0, {}, false, false, false, false, false); }).Number,
            platform::vb::kKeyAlreadyExists);
  // The refused duplicate must leave no row behind, so the count stays at the two added before it.
  EXPECT_EQ(t->Count(), 2);

  auto row = QBTable::Create();
  EXPECT_NE(row->ChildTables(), nullptr);
  EXPECT_EQ(row->ChildTables()->Count(), 0);
  EXPECT_EQ(row->Populate(), 0);
  // The setter accepts 70000; the overflow is raised only when Code is read.
  row->SetEnumValue(70000);
  EXPECT_EQ(ErrorOf([&] { row->Code(); }).Number, platform::vb::kOverflow);

  // Every database object of a thread sees rows a client adds.
  auto a = PvDatabase::Create(), b = PvDatabase::Create();
  auto history = QBTable::Create();
  history->SetName("History");
  history->SetTableName("history");
  a->QBTables()->AddItem(history);
  EXPECT_TRUE(b->QBTables()->ItemExists(Variant("History")));
}

// The requests populate builds from a row are the ones the catalogue of record
// types names, so the two cannot drift.
TEST(Catalogue, RequestsAreTheRecordTypesOwn) {
  auto cat = ThreadCatalogue();
  for (const auto& r : Pavimo60::RecordTypes()) {
    // Record types with an empty request have nothing to compare, so they are skipped.
    if (!*r.request) continue;
    auto row = cat->ItemByEnumVal(r.number);
    ASSERT_NE(row, nullptr) << r.name;
    EXPECT_EQ(MakeQuerySpec(r.number, *row, false, {}, {}).requestName, r.request) << r.name;
  }
}

class CanSelect : public testing::FixedClockTest {
 protected:
  // A session of the thread's shared connection on a new company.
  void Open(const std::string& country, std::vector<std::string> versions, bool online = false) {
    // The counter gives each company its own file name, co1.qbw and then co2.qbw, so a test can
    // open several in turn.
    auto path = testing::MakeCompany("co" + platform::IntToText(++n_) + ".qbw", country, std::move(versions), online);
    Pavimo60::PavimoGlobals::QBConnection()->ConnectForDB("", "test", Pavimo60::qbEnumFileOpenMode::DontCare, path);
  }
  // Takes no session argument: the answer follows whichever company the shared connection opened
  // last.
  bool Can(const char* key) { return ThreadCatalogue()->Item(std::string_view(key))->CanSelect(); }
  int n_ = 0;
};

TEST_F(CanSelect, FollowsVersionCountryAndEdition) {
  EXPECT_EQ(ErrorOf([&] { Can("Account"); }).Number, -1) << "no session yet";

  // The highest version here is 2.0 and Sales Order needs 2.1, so it is refused while Account
  // passes. The next company offers 2.1 and Sales Order becomes selectable.
  Open("US", {"1.0", "1.1", "2.0"});
  EXPECT_FALSE(Can("SalesOrder"));
  EXPECT_TRUE(Can("Account"));
  EXPECT_FALSE(Can("AppliedToTxnDetail")) << "shared detail rows never";
  Open("US", {"2.0", "2.1"});
  EXPECT_TRUE(Can("SalesOrder"));
  EXPECT_TRUE(Can("SalesTaxCode"));

  // The version numbers carry a country prefix here, and Account must still pass, so the refusal
  // of SalesTaxCode comes from the country and not from the version.
  Open("CA", {"CA2.0", "CA3.0"});
  EXPECT_FALSE(Can("SalesTaxCode"));
  EXPECT_TRUE(Can("Account"));
}

TEST_F(CanSelect, OnlineEditionNeedsAnOnlineVersion) {
  auto db = PvDatabase::Create();
  db->Connect("test", "QBOE");
  Open("US", {"1.0", "2.0"}, true);
  EXPECT_TRUE(Can("Account"));
  EXPECT_FALSE(Can("SalesOrder")) << "not online at all";
  Open("US", {"1.0", "1.1"}, true);
  EXPECT_FALSE(Can("Account"));
  // No company is opened in between: only the connection string changes from QBOE to a file path,
  // and Account is selectable again with the same 1.0 and 1.1 versions.
  db->Connect("test", "C:\\co.qbw");
  EXPECT_TRUE(Can("Account"));
}

}  // namespace
}  // namespace PavimoDB60
