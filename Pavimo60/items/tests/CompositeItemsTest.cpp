// Items made of other items (groups, sales-tax groups, assemblies) and the
// fixed asset: the tax arithmetic, the setter rules, the bodies by version
// and edition, one copy of the lines after a record is read again, and the
// collection against the simulated QuickBooks on a generated company.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemAssembly.h"
#include "Pavimo60/items/ItemFixedAsset.h"
#include "Pavimo60/items/ItemGroup.h"
#include "Pavimo60/items/ItemSalesTax.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {
namespace {

using platform::ComponentError;
using platform::Currency;
using platform::Variant;

// The parse result is dereferenced unchecked, so the text must be a valid amount; a literal that
// does not parse would be undefined behaviour, not a failed expectation.
Currency Amount(const char* text) { return *Currency::Parse(text); }
// Writes the version into the one current session state, which later tests see too. Tests that
// call this therefore put 0 back at their end.
void SetVersion(int whole) { SessionState::Current().SessionQBXMLVersionNumber = Currency::FromInt(whole); }

// Gives the request text for one object: 'A' for an Add, 'M' for a Mod, and any other letter for
// the query answer that echoes the record. An error raised while the body is built passes through
// to the caller, which is how the tests catch refused Mods with Raised.
std::string Body(pvBase& o, char kind) {
  auto b = xmlBldr::Create();
  if (kind == 'A') b->InsertAddRq(o, 1);
  else if (kind == 'M') b->InsertModRq(o, 1);
  else b->InsertQueryRs(o, 1);
  return b->GetXML().ToString();
}
using testing::Has;
using testing::Raised;

// Tax is amount times rate divided by 100, kept to the four decimals of a Currency. For 123.45 at
// 8.25 the exact product is 10.184625, which becomes 10.1846. A negative amount gives a negative
// tax, and a rate of zero gives zero.
TEST(SalesTaxArithmetic, ProductToFourDecimals) {
  EnsureLibraryStarted();
  struct Case {
    const char* amount;
    const char* rate;
    const char* tax;
  };
  const Case cases[] = {{"123.45", "8.25", "10.1846"},
                        {"-100.00", "8.25", "-8.25"},
                        {"200.00", "0", "0"},
                        {"1.00", "8.375", "0.0838"},  // 0.08375, half to even
                        {"200.00", "9.75", "19.5"}};
  for (const auto& c : cases) {
    auto t = ItemSalesTax::Create();
    t->SetTaxRate(Amount(c.rate));
    EXPECT_EQ(t->CalculateTax(Amount(c.amount)), Amount(c.tax)) << c.amount << " at " << c.rate;
  }
  // An empty group: no rate, no tax, its own name alone.
  auto g = ItemSalesTaxGroup::Create();
  g->SetName("Combined");
  EXPECT_EQ(g->TaxRate(), Currency());
  EXPECT_EQ(g->CalculateTax(Amount("200.00")), Currency());
  EXPECT_EQ(g->CalculateTaxByMember(Amount("200.00")), Currency());
  // The line names a tax that this test has not put in any collection. ContainsTax must find it by
  // comparing the text of the line, and the comparison minds upper and lower case, so "state" is
  // not found.
  g->GroupLines().Add(1, "State");
  EXPECT_TRUE(g->ContainsTax("Combined"));
  EXPECT_TRUE(g->ContainsTax("State")) << "members by name, not looked up";
  EXPECT_FALSE(g->ContainsTax("state"));
}

// Each setter on an item QuickBooks holds, by session version: refused
// (the error), or stored with the state it leaves.
TEST(CompositeItemSetters, RulesByVersion) {
  EnsureLibraryStarted();
  struct Case {
    // The leading words choose the class and the rest chooses the setter. The text is matched by
    // hand in the loop below, so a new row needs a branch there; an unmatched name falls into a
    // last else and tests the wrong setter.
    const char* setter;
    int version;
    ErrNum raised;
    voEnumObjectState after;
  };
  // Pairs of rows stand on both sides of a version limit: an assembly's sales price is refused at
  // 1 and stored at 2, its income account refused at 3 and stored at 4. A refused setter must
  // leave the item Clean. Two rows are stored without making the item Dirty, the tax group's
  // description and the quantity of a group line; an assembly's component does make its owner
  // Dirty.
  const Case cases[] = {
      {"assembly SalesPrice", 1, err::kFeatureNotSupported, voObjectStateClean},
      {"assembly SalesPrice", 2, 0, voObjectStateDirty},
      {"assembly IncomeAccount", 3, err::kFieldCannotBeModified, voObjectStateClean},
      {"assembly IncomeAccount", 4, 0, voObjectStateDirty},
      {"assembly BuildPoint", 1, 0, voObjectStateDirty},
      {"assembly component", 1, 0, voObjectStateDirty},
      {"tax Description", 2, err::kFieldCannotBeModified, voObjectStateClean},
      {"tax Description", 3, 0, voObjectStateDirty},
      {"tax group Description", 2, 0, voObjectStateClean},
      {"group Description", 13, err::kFieldCannotBeModified, voObjectStateClean},
      {"group line Quantity", 13, 0, voObjectStateClean},
      {"asset Location", 1, 0, voObjectStateDirty},
      {"asset IsActive", 1, err::kFeatureNotSupported, voObjectStateClean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + " at " + std::to_string(c.version));
    SetVersion(c.version);
    std::string s = c.setter;
    std::shared_ptr<ItemBase> item;
    // The setter is only wrapped here and run at the end of the loop, after the item has been put
    // in the Clean state. The lambdas hold the shared pointer by value, so the item stays alive
    // until then.
    std::function<void()> set;
    // rfind with position 0 is a test for a prefix. The order of the branches matters: "tax group"
    // has to come before "tax", since "tax group Description" begins with both and would otherwise
    // build an ItemSalesTax.
    if (s.rfind("assembly", 0) == 0) {
      auto a = ItemAssembly::Create();
      // The component is added before the states are set. Assembly and line both start Clean, so a
      // Dirty state afterwards comes from the setter under test and not from building the item.
      a->Components().Add(2, "Part 100");
      a->SetObjectState(voObjectStateClean);
      a->Components().Line(1).SetObjectState(voObjectStateClean);
      if (s == "assembly SalesPrice") set = [a] { a->SetSalesPrice(Variant(12.5)); };
      else if (s == "assembly IncomeAccount") set = [a] { a->SetIncomeAccount(Variant("Sales")); };
      else if (s == "assembly BuildPoint") set = [a] { a->SetBuildPoint(Currency::FromInt(4)); };
      else set = [a] { a->Components().Item(Variant(1))->SetQuantity(Variant(3.0f)); };
      item = a;
    } else if (s.rfind("tax group", 0) == 0) {
      auto g = ItemSalesTaxGroup::Create();
      set = [g] { g->SetDescription("d"); };
      item = g;
    } else if (s.rfind("tax", 0) == 0) {
      auto t = ItemSalesTax::Create();
      set = [t] { t->SetDescription(Variant("d")); };
      item = t;
    } else if (s.rfind("group", 0) == 0) {
      auto g = ItemGroup::Create();
      g->GroupLines().Add(1, "Part 100");
      if (s == "group Description") set = [g] { g->SetDescription(Variant("d")); };
      else set = [g] { g->GroupLines().Item(Variant(1))->SetQuantity(Variant(2.0f)); };
      item = g;
    } else {
      auto f = ItemFixedAsset::Create();
      if (s == "asset Location") set = [f] { f->SetLocation(Variant("Yard")); };
      else set = [f] { f->SetIsActive(false); };
      item = f;
    }
    // The other classes are still New here. The rules by version are about items QuickBooks
    // already holds, so without this step the rows that expect a refusal would be run on a New
    // item. The assembly was made Clean above and is left as it is.
    if (item->ObjectState() == voObjectStateNew) item->SetObjectState(voObjectStateClean);
    EXPECT_EQ(Raised(set), c.raised);
    EXPECT_EQ(item->ObjectState(), c.after);
  }
  SetVersion(13);
  // This assembly is left New on purpose, and the edition flag is not set here: the check relies
  // on the session being a US one, as other tests leave it.
  auto a = ItemAssembly::Create();
  EXPECT_EQ(Raised([&] { a->SetTaxCodeForSale("S"); }), err::kNonUSOnly) << "US edition, even while New";
  SetVersion(0);
}

// Compares pieces of the request text for the composite classes. Quantities are written with seven
// digits before the point and five after it, so 2.5 becomes 0000002.50000.
TEST(CompositeItemBodies, GroupTaxAndAssembly) {
  EnsureLibraryStarted();
  SetVersion(13);
  auto g = ItemGroup::Create();
  g->SetName("Pack");
  g->GroupLines().Add(2.5f, "Part 100");
  // A line without item and quantity is still written, as an empty ItemGroupLine, so the number of
  // lines in the body matches the number in the group.
  g->GroupLines().Add(0, "");
  std::string add = Body(*g, 'A');
  EXPECT_TRUE(Has(add, "<ItemGroupAdd><Name>Pack</Name><IsActive>1</IsActive><ItemDesc></ItemDesc>"
                       "<IsPrintItemsInGroup>0</IsPrintItemsInGroup><ItemGroupLine><ItemRef><FullName>Part 100"
                       "</FullName></ItemRef><Quantity>0000002.50000</Quantity></ItemGroupLine><ItemGroupLine>"
                       "</ItemGroupLine></ItemGroupAdd>"))
      << add;
  // An item group can be added but has no Mod, whatever the version; even at 13 the attempt raises
  // the internal error.
  EXPECT_EQ(Raised([&] { Body(*g, 'M'); }), err::kInternal);

  // The rate with its four decimals, in Add and Mod; a Mod from 3.0 only.
  auto t = ItemSalesTax::Create();
  t->SetName("County");
  t->SetTaxRate(Amount("8.375"));
  EXPECT_TRUE(Has(Body(*t, 'A'), "<TaxRate>8.3750</TaxRate>"));
  EXPECT_TRUE(Has(Body(*t, 'M'), "<IsActive>true</IsActive><ItemDesc></ItemDesc><TaxRate>8.3750</TaxRate>"));
  // At version 2 the same tax that was written above is refused, because its Mod needs 3.0. The
  // version goes back to 13 for the checks that follow.
  SetVersion(2);
  EXPECT_EQ(Raised([&] { Body(*t, 'M'); }), err::kFeatureNotSupported);
  SetVersion(13);

  auto tg = ItemSalesTaxGroup::Create();
  tg->SetName("Combined");
  tg->GroupLines().Add(1, "State");
  // A tax group line without a name still gets its reference, with an empty FullName. This differs
  // from the item group above, whose empty line holds no reference at all.
  tg->GroupLines().Add(1, "");
  EXPECT_TRUE(Has(Body(*tg, 'A'), "<ItemSalesTaxRef><FullName>State</FullName></ItemSalesTaxRef>"
                                  "<ItemSalesTaxRef><FullName></FullName></ItemSalesTaxRef>"));
  EXPECT_EQ(Raised([&] { Body(*tg, 'M'); }), err::kInternal);
  // Only the quantity of the second line is wrong for validation: its empty name adds no error of
  // its own, so exactly one error is expected. Error positions count from 1.
  tg->GroupLines().Item(Variant(2))->SetQuantity(Variant(2.0f));
  EXPECT_FALSE(tg->Validate());
  ASSERT_EQ(tg->Errors()->Count(), 1);
  EXPECT_EQ(tg->Errors()->Item(std::size_t(1))->Number(), err::kTaxGroupQuantity);

  // An assembly's tax code by edition; components by full name.
  auto& s = SessionState::Current();
  // The sales tax code is set in both rounds but must be written in the US one only. The tax code
  // for sale is set only in the non-US round, since its setter raises an error on a US session.
  for (bool nonUS : {false, true}) {
    s.IsNonUSEdition = nonUS;
    auto a = ItemAssembly::Create();
    a->SetName("Kit");
    a->SetSalesTaxCode(Variant("Tax"));
    if (nonUS) a->SetTaxCodeForSale("G");
    a->Components().Add(2, "Part 100");
    // The component now has a ListID as well as a name. The body must still refer to it by full
    // name, so the ListID must not turn up anywhere in the text.
    a->Components().Item(Variant(1))->ItemRef().SetListID("80000001-1");
    std::string body = Body(*a, 'A');
    EXPECT_EQ(Has(body, "<SalesTaxCodeRef>"), !nonUS) << body;
    EXPECT_EQ(Has(body, "<TaxCodeForSaleRef><FullName>G</FullName></TaxCodeForSaleRef>"), nonUS) << body;
    EXPECT_TRUE(Has(body, "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Part 100</FullName>"
                          "</ItemInventoryRef><Quantity>0000002.00000</Quantity></ItemInventoryAssemblyLine>"))
        << body;
    EXPECT_FALSE(Has(body, "80000001-1"));
  }
  // Edition and version are shared session state; left as non-US, they would change the bodies and
  // setter results of later tests.
  s.IsNonUSEdition = false;
  SetVersion(0);
}

TEST(CompositeItemBodies, FixedAssetDetailsByVersion) {
  EnsureLibraryStarted();
  auto f = ItemFixedAsset::Create();
  f->SetName("Van");
  f->SetPurchaseDesc(Variant("Van"));
  // An OLE date counts days from 30 December 1899, so 40700 is 6 June 2011, the date expected in
  // the text below.
  f->SetPurchaseDate(Variant(platform::OleDate(40700)));
  f->SetSalesPrice(Variant(100.0));
  f->SetNotes(Variant("blue"));
  // At version 2 the purchase date and the notes are held by the record but left out of the Add.
  // The purchase cost was not set, yet it is written as zero, and an asset not marked as new is
  // written as Old.
  SetVersion(2);
  std::string add2 = Body(*f, 'A');
  EXPECT_TRUE(Has(add2, "<ItemFixedAssetAdd><Name>Van</Name><IsActive>1</IsActive><AcquiredAs>Old</AcquiredAs>"
                        "<PurchaseDesc>Van</PurchaseDesc><PurchaseCost>0000000.00000</PurchaseCost>"
                        "</ItemFixedAssetAdd>"))
      << add2;
  SetVersion(3);
  std::string add3 = Body(*f, 'A');
  EXPECT_TRUE(Has(add3, "<PurchaseDate>2011-06-06</PurchaseDate>")) << add3;
  EXPECT_TRUE(Has(add3, "<Notes>blue</Notes>"));
  EXPECT_FALSE(Has(add3, "<Location>")) << "an empty detail is left out of an Add";
  EXPECT_FALSE(Has(add3, "FixedAssetSalesInfo")) << "a price alone is no sale";
  // The description is what brings the sales block into the body. The price of 100 set earlier
  // then appears with it, and the sales expense, not set, is written as 0.00.
  f->SetSalesDesc(Variant("sold"));
  add3 = Body(*f, 'A');
  EXPECT_TRUE(Has(add3, "<FixedAssetSalesInfo><SalesDesc>sold</SalesDesc><SalesPrice>0000100.00000</SalesPrice>"
                        "<SalesExpense>0.00</SalesExpense></FixedAssetSalesInfo>"))
      << add3;
  std::string mod = Body(*f, 'M');
  EXPECT_TRUE(Has(mod, "<Location></Location>")) << "a Mod sends it, clearing it";
  // The expected echo is made from the Add text by renaming its outer and inner tags at both ends.
  // "QueryRs" is two letters longer than "AddRq", so positions shift after the first replacement;
  // the chain works because C++17 evaluates each call before the arguments of the next. add3
  // itself is changed by this.
  EXPECT_EQ(Body(*f, 'R'), add3.replace(add3.find("AddRq"), 5, "QueryRs")
                               .replace(add3.find("Add>"), 4, "Ret>")
                               .replace(add3.rfind("Add>"), 4, "Ret>")
                               .replace(add3.rfind("AddRq"), 5, "QueryRs"))
      << "the echo writes what the Add writes";

  SetVersion(0);
}

// Reading a record a second time must replace its lines, not append to them. Two loads of an
// answer with two lines have to leave two, where appending would leave four.
TEST(CompositeItemRead, ReadTwiceKeepsOneCopyOfTheLines) {
  EnsureLibraryStarted();
  struct Case {
    const char* ret;
    std::size_t lines;
  };
  const Case cases[] = {
      {"<ItemGroupRet><ListID>G</ListID><Name>Pack</Name><ItemGroupLine><ItemRef><FullName>A</FullName></ItemRef>"
       "<Quantity>1</Quantity></ItemGroupLine><ItemGroupLine><ItemRef><FullName>B</FullName></ItemRef>"
       "<UnitOfMeasure>m</UnitOfMeasure></ItemGroupLine></ItemGroupRet>",
       2},
      {"<ItemSalesTaxGroupRet><ListID>T</ListID><Name>Combined</Name><ItemSalesTaxRef><ListID>1</ListID>"
       "<FullName>State</FullName></ItemSalesTaxRef><ItemSalesTaxRef><FullName>City</FullName></ItemSalesTaxRef>"
       "</ItemSalesTaxGroupRet>",
       2},
      {"<ItemInventoryAssemblyRet><ListID>K</ListID><Name>Kit</Name><ItemInventoryAssemblyLine><ItemInventoryRef>"
       "<FullName>Part 100</FullName></ItemInventoryRef><Quantity>2</Quantity></ItemInventoryAssemblyLine>"
       "<ItemInventoryAssemblyLine><ItemInventoryRef><FullName>Part 101</FullName></ItemInventoryRef>"
       "</ItemInventoryAssemblyLine></ItemInventoryAssemblyRet>",
       2},
  };
  for (const auto& c : cases) {
    pugi::xml_document d;
    d.load_string(c.ret);
    auto item = std::dynamic_pointer_cast<ItemBase>(Items::NewItemFromRet(d.document_element()));
    ASSERT_TRUE(item) << c.ret;
    item->LoadFromDom(d.document_element());
    item->LoadFromDom(d.document_element());
    // The class decides which accessor holds the lines, so each kind is tried by cast. A null
    // pointer after the three casts means the element built some other class, and the test stops
    // there.
    RecordLines* lines = nullptr;
    if (auto g = std::dynamic_pointer_cast<ItemGroup>(item)) lines = &g->GroupLines();
    if (auto g = std::dynamic_pointer_cast<ItemSalesTaxGroup>(item)) lines = &g->GroupLines();
    if (auto a = std::dynamic_pointer_cast<ItemAssembly>(item)) lines = &a->Components();
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->Count(), c.lines) << c.ret;
    EXPECT_EQ(item->ObjectState(), voObjectStateClean) << c.ret;
    EXPECT_TRUE(Items::CastObject(std::dynamic_pointer_cast<pvItem>(item)));
  }
}

using CompositeItemsTest = testing::GeneratedCompanyTest;

// Takes one item of several composite kinds through adding, committing, changing and reading back.
// The parts, accounts and cable named here come from the generated company.
TEST_F(CompositeItemsTest, AddedCommittedAndReadBackWithOneCopyOfTheirLines) {
  auto items = PavimoGlobals::Items();
  auto state = items->AddSalesTax("State 8.25", "State", Amount("8.25"));
  auto county = items->AddSalesTax("County 1.5", "County", Amount("1.5"));
  // The two taxes named on the group's lines have been added just before it and are not yet
  // committed; all of them go out in the same Commit.
  auto combined = items->AddSalesTaxGroup("Both", "State and county");
  combined->GroupLines().Add(1, "State 8.25");
  combined->GroupLines().Add(1, "County 1.5");
  auto kit = items->AddAssembly("Big Kit", "Sales:Products", "Cost of Goods Sold", "Inventory Asset");
  kit->Components().Add(2, "Part 100");
  kit->Components().Add(3, "Part 101");
  auto pack = items->AddGroup("Starter Pack", "Parts and cable", true);
  pack->GroupLines().Add(1, "Part 100");
  pack->GroupLines().Add(10, "Cable");
  auto van = items->AddFixedAsset("Van", true, "Furniture and Equipment", "", "", 0, "Yard", "", "", 20000,
                                  platform::OleDate(40700), "Delivery van", {}, "", {}, 0, "", "", {}, {}, {});
  EXPECT_EQ(items->Commit(), 0);
  for (auto* i : std::initializer_list<ItemBase*>{state.get(), county.get(), combined.get(), kit.get(), pack.get(),
                                                  van.get()}) {
    EXPECT_EQ(i->ObjectState(), voObjectStateClean) << i->Name();
    EXPECT_FALSE(i->ListID().empty()) << i->Name();
  }
  // The answers to the Commit are read into these same objects, so the counts show that the lines
  // did not double on the way.
  EXPECT_EQ(combined->GroupLines().Count(), 2u);
  EXPECT_EQ(kit->Components().Count(), 2u);
  EXPECT_EQ(pack->GroupLines().Count(), 2u);
  // The group's tax by both forms.
  EXPECT_EQ(combined->TaxRate(), Amount("9.75"));
  // The group's rate is 8.25 + 1.5 = 9.75, which gives 19.50 on 200.00. Worked out member by
  // member it is 16.50 + 3.00, the same sum.
  EXPECT_EQ(combined->CalculateTax(Amount("200.00")), Amount("19.50"));
  EXPECT_EQ(combined->CalculateTaxByMember(Amount("200.00")), Amount("19.50"));

  // A component changed on the loaded assembly goes out in its Mod.
  kit->Components().Item(Variant(2))->SetQuantity(Variant(5.0f));
  EXPECT_EQ(kit->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(items->Commit(), 0);
  EXPECT_EQ(kit->ObjectState(), voObjectStateClean);

  // What QuickBooks now holds, read by another collection.
  auto other = Items::Create();
  EXPECT_GT(other->GetAll(0), 6);
  auto readKit = std::dynamic_pointer_cast<ItemAssembly>(other->ItemAt(Variant("Big Kit")));
  ASSERT_TRUE(readKit);
  ASSERT_EQ(readKit->Components().Count(), 2u);
  EXPECT_EQ(readKit->Components().Item(Variant(2))->Quantity(), 5.0f);
  EXPECT_EQ(readKit->Components().Item(Variant(2))->Item(), "Part 101");
  auto readGroup = std::dynamic_pointer_cast<ItemSalesTaxGroup>(other->ItemAt(Variant("Both")));
  ASSERT_TRUE(readGroup);
  EXPECT_EQ(readGroup->GroupLines().Count(), 2u);
  EXPECT_EQ(readGroup->CalculateTax(Amount("200.00")), Amount("19.50"));
  auto readVan = std::dynamic_pointer_cast<ItemFixedAsset>(other->ItemAt(Variant("Van")));
  ASSERT_TRUE(readVan);
  EXPECT_TRUE(readVan->AcquiredAsNew());
  EXPECT_EQ(readVan->Location(), "Yard");
  auto readPack = std::dynamic_pointer_cast<ItemGroup>(other->ItemAt(Variant("Starter Pack")));
  ASSERT_TRUE(readPack);
  EXPECT_TRUE(readPack->PrintItemsInGroup());
  EXPECT_EQ(readPack->GroupLines().Item(Variant(2))->Quantity(), 10.0f);
}

// One bad member must not hold back the others. The failure is recorded on the group whose line
// names the unknown item, and the second group is committed all the same.
TEST_F(CompositeItemsTest, GroupLineOfAnUnknownItemIsAnErrorOfTheGroup) {
  auto items = PavimoGlobals::Items();
  auto pack = items->AddGroup("Odd Pack");
  pack->GroupLines().Add(1, "No Such Item");
  auto fine = items->AddGroup("Fine Pack");
  fine->GroupLines().Add(1, "Part 100");
  // With ErrorMode off, the failure shows in Commit's result, which counts the members that
  // failed. The flag belongs to the shared session state and is turned on again right after.
  SessionState::Current().ErrorMode = false;
  EXPECT_EQ(items->Commit(), 1);
  SessionState::Current().ErrorMode = true;
  ASSERT_EQ(pack->Errors()->Count(), 1);
  EXPECT_EQ(pack->Errors()->Item(std::size_t(1))->Number(), err::kInvalidItem);
  // A failed Add leaves the item New, so it still counts as one QuickBooks does not hold.
  EXPECT_EQ(pack->ObjectState(), voObjectStateNew);
  EXPECT_EQ(fine->ObjectState(), voObjectStateClean) << "the other member still went out";

  // A fixed asset needs its account, purchase date and description.
  auto bare = items->AddFixedAsset("Bare", false, "", "", "", 0, "", "", "", 0, {}, "", {}, "", {}, 0, "", "", {},
                                   {}, {});
  EXPECT_FALSE(bare->Validate());
  // The numbers are compared as a list, so the order in which the rules run is checked as well as
  // the errors: account, then purchase date, then description.
  std::vector<ErrNum> got;
  for (const auto& e : *bare->Errors()) got.push_back(e->Number());
  EXPECT_EQ(got, (std::vector<ErrNum>{err::kBadAccount, err::kItemQuantityOrFixedAssetDate,
                                      err::kFixedAssetDescription}));
}

}  // namespace
}  // namespace Pavimo60
