// Items on the record engine: the setter rules of every class by state,
// session version and edition; the Add and Mod bodies on US 6.0, US 7.0 and
// Canadian 3.0 sessions; a mixed query answer; and the collection against
// the simulated QuickBooks (one commit of every type, a parent of another
// type refused, a vendor changed by name on a loaded block, a child renamed
// beside a top-level item of the same name).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemNonInventory.h"
#include "Pavimo60/items/ItemOtherCharge.h"
#include "Pavimo60/items/ItemPayment.h"
#include "Pavimo60/items/ItemService.h"
#include "Pavimo60/items/ItemSubtotal.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/session/PavimoErrors.h"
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

// Sets version and edition together, so a case cannot inherit the edition of the one before it.
// Both are shared session state, and version 0 stands for having no session in the tables below.
void Session(int version, bool nonUS = false) {
  auto& s = SessionState::Current();
  s.SessionQBXMLVersionNumber = Currency::FromInt(version);
  s.IsNonUSEdition = nonUS;
}

// Returns the whole request element as text. Errors raised while writing, such as a Mod the class
// or version does not allow, are passed on for the caller to catch.
std::string Body(pvBase& o, bool mod) {
  auto b = xmlBldr::Create();
  if (mod) b->InsertModRq(o, 1);
  else b->InsertAddRq(o, 1);
  return b->GetXML().ToString();
}

// As QuickBooks holds it: read from a Ret element.
template <class T>
std::shared_ptr<T> Loaded(const std::string& inner = "<Name>Held</Name><ListID>10-1</ListID>") {
  // Reading from a Ret element is what leaves an item Clean, and the setter rules for held items
  // depend on that state. The default content gives just a name and a ListID.
  auto item = T::Create();
  pugi::xml_document d;
  // The element name comes from the class name in the schema, so ItemService is read from
  // ItemServiceRet. This keeps the helper usable for any class T with Create, Schema and
  // LoadFromDom.
  std::string ret = std::string(item->Schema().className) + "Ret";
  d.load_string(("<" + ret + ">" + inner + "</" + ret + ">").c_str());
  item->LoadFromDom(d.document_element());
  return item;
}

// One table of the setters: class and field x state x session version and
// edition (store, Dirty, 0x800403EA, 0x800403ED, 0x80040408).
TEST(ItemSetters, StateVersionAndEdition) {
  // Called at the start of the tests that do not use the fixture, so that any of them can be run
  // alone.
  EnsureLibraryStarted();
  using Make = std::function<std::shared_ptr<ItemBase>(bool loaded)>;
  // Turns a class into a factory. The type_identity argument carries nothing but the type, which
  // the generic lambda reads back from decltype; the result is an ordinary std::function that can
  // sit in a table beside those of other classes.
  auto make = [](auto tag) -> Make {
    using T = typename decltype(tag)::type;
    return [](bool loaded) -> std::shared_ptr<ItemBase> { return loaded ? Loaded<T>() : T::Create(); };
  };
  const Make inventory = make(std::type_identity<ItemInventory>{});
  const Make service = make(std::type_identity<ItemService>{});
  const Make nonInventory = make(std::type_identity<ItemNonInventory>{});
  const Make otherCharge = make(std::type_identity<ItemOtherCharge>{});
  const Make discount = make(std::type_identity<ItemDiscount>{});
  const Make payment = make(std::type_identity<ItemPayment>{});
  const Make subtotal = make(std::type_identity<ItemSubtotal>{});
  // The cast is not checked at run time. It is valid only in rows whose factory makes a service,
  // non-inventory or other-charge item, the classes built on PricedItem.
  auto priced = [](ItemBase& i) -> PricedItem& { return static_cast<PricedItem&>(i); };
  struct Case {
    const char* what;
    int version;
    bool nonUS;
    bool loaded;
    Make make;
    std::function<void(ItemBase&)> set;
    ErrNum raised;  // 0: stored
    voEnumObjectState after;
  };
  // The rules differ in several ways. A new item takes values that a held one refuses, so the
  // price is stored with no session while New and refused once loaded. The edition comes first for
  // an inventory item's tax code: a US session gets kNonUSOnly even at 6. The same field opens at
  // different versions, 2.0 for inventory and 3.0 for a service. A discount's amount and a
  // payment's description are stored but leave the item Clean, so they do not cause a Mod.
  const Case cases[] = {
      {"inventory price, no session", 0, false, true, inventory,
       [](ItemBase& i) { static_cast<ItemInventory&>(i).SetSalesPrice(9.5); }, err::kFieldCannotBeModified,
       voObjectStateClean},
      {"inventory price, 1.0", 1, false, true, inventory,
       [](ItemBase& i) { static_cast<ItemInventory&>(i).SetSalesPrice(9.5); }, 0, voObjectStateDirty},
      {"new inventory price, no session", 0, false, false, inventory,
       [](ItemBase& i) { static_cast<ItemInventory&>(i).SetSalesPrice(9.5); }, 0, voObjectStateNew},
      {"inventory tax code for sale, US", 6, false, true, inventory,
       [](ItemBase& i) { static_cast<ItemInventory&>(i).SetTaxCodeForSale("G"); }, err::kNonUSOnly,
       voObjectStateClean},
      {"inventory tax code for sale, CA 2.0", 2, true, true, inventory,
       [](ItemBase& i) { static_cast<ItemInventory&>(i).SetTaxCodeForSale("G"); }, 0, voObjectStateDirty},
      {"service tax code for sale, CA 2.0", 2, true, true, service,
       [&](ItemBase& i) { priced(i).SetTaxCodeForSale("G"); }, err::kFieldCannotBeModified, voObjectStateClean},
      {"new service tax code for sale, CA 2.0", 2, true, false, service,
       [&](ItemBase& i) { priced(i).SetTaxCodeForSale("G"); }, 0, voObjectStateNew},
      {"service tax code for sale, CA 3.0", 3, true, true, service,
       [&](ItemBase& i) { priced(i).SetTaxCodeForSale("G"); }, 0, voObjectStateDirty},
      {"service active flag, 1.0", 1, false, true, service, [](ItemBase& i) { i.SetIsActive(false); }, 0,
       voObjectStateDirty},
      {"non-inventory active flag, 1.0", 1, false, true, nonInventory, [](ItemBase& i) { i.SetIsActive(false); },
       err::kFeatureNotSupported, voObjectStateClean},
      {"non-inventory sales tax code, 2.0", 2, false, true, nonInventory,
       [&](ItemBase& i) { priced(i).SetSalesTaxCode("Tax"); }, 0, voObjectStateDirty},
      {"new non-inventory active flag, 1.0", 1, false, false, nonInventory,
       [](ItemBase& i) { i.SetIsActive(false); }, 0, voObjectStateNew},
      {"service block account", 6, false, true, service,
       [&](ItemBase& i) { priced(i).SalesOrPurchase()->SetAccount("Sales"); }, err::kFieldCannotBeModified,
       voObjectStateClean},
      {"service block description", 6, false, true, service,
       [&](ItemBase& i) { priced(i).SalesOrPurchase()->SetDescription("new"); }, 0, voObjectStateDirty},
      {"other charge block kind, 2.0", 2, false, true, otherCharge,
       [](ItemBase& i) { static_cast<ItemOtherCharge&>(i).SetHasSalesAndPurchase(false); }, 0,
       voObjectStateDirty},
      {"discount account", 6, false, true, discount,
       [](ItemBase& i) { static_cast<ItemDiscount&>(i).SetAccount("Sales"); }, err::kFieldCannotBeModified,
       voObjectStateClean},
      {"discount amount", 6, false, true, discount,
       [](ItemBase& i) { static_cast<ItemDiscount&>(i).SetAmount(Currency::FromInt(5)); }, 0, voObjectStateClean},
      {"payment method", 6, false, true, payment,
       [](ItemBase& i) { static_cast<ItemPayment&>(i).SetPaymentMethod("Cash"); }, err::kFieldCannotBeModified,
       voObjectStateClean},
      {"payment description", 6, false, true, payment,
       [](ItemBase& i) { static_cast<ItemPayment&>(i).SetDescription("x"); }, 0, voObjectStateClean},
      {"subtotal description", 6, false, true, subtotal,
       [](ItemBase& i) { static_cast<ItemSubtotal&>(i).SetDescription("x"); }, 0, voObjectStateDirty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The session is set before the item is made and changed, because the setters look at the
    // version and edition at the time of the call.
    Session(c.version, c.nonUS);
    auto item = c.make(c.loaded);
    // Zero stands for no error, as in the table. Only ComponentError is caught; any other
    // exception ends the test as a failure. The state is compared in both cases, so a setter that
    // raised but still marked the item would be noticed.
    ErrNum raised = 0;
    try {
      c.set(*item);
    } catch (const ComponentError& e) {
      raised = e.Number;
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(item->ObjectState(), c.after);
  }

  // A change inside the block alone: the item reports Dirty, its own state
  // stays Clean, and a Clean item validates without a check.
  Session(6);
  // The name is empty on purpose: a real check of the fields would reject it. Validate must still
  // return true, because the item's own state is Clean and the change lies in its block only.
  auto s = Loaded<ItemService>("<Name></Name>");
  s->SalesOrPurchase()->SetDescription("changed");
  EXPECT_EQ(s->ObjectState(), voObjectStateDirty);
  EXPECT_EQ(s->OwnState(), voObjectStateClean);
  EXPECT_TRUE(s->Validate());
  try {
    // The account of a held block cannot be changed. The error names the block's class as its
    // source, not the service, which tells a caller where the refusal came from.
    s->SalesOrPurchase()->SetAccount("Sales");
    ADD_FAILURE();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Source, "itemSalesOrPurchase");
  }
  // The block switch always builds a new block.
  auto o = ItemOtherCharge::Create();
  o->SalesOrPurchase()->SetDescription("kept?");
  o->SetHasSalesAndPurchase(false);
  EXPECT_EQ(o->SalesOrPurchase()->Description(), "");
  EXPECT_EQ(o->SalesAndPurchase(), nullptr);
}

// The Add and Mod bodies by edition and version, as golden texts.
TEST(ItemBodies, AddAndModByEditionAndVersion) {
  EnsureLibraryStarted();
  // The builders are lambdas, not ready items, because they ask the session which fields may be
  // set. They must run after the case has set its version and edition.
  auto inventory = [] {
    auto i = ItemInventory::Create();
    i->SetName("Hammer");
    i->PlaceUnder("Tools");
    i->SetSalesTaxCode("Tax");
    i->SetIncomeAccount("Sales");
    i->SetCOGSAccount("Cost");
    i->SetAssetAccount("Stock");
    // Prices are written with seven digits before the point and five after it: 98765.43 becomes
    // 0098765.43000, and 1.23456 becomes 0000001.23456 without loss.
    i->SetSalesPrice(98765.43);
    i->SetPurchaseCost(1.23456);
    // On a US session this setter raises an error, so the call is made only for the other
    // editions. The sales tax code is set in both, to show that a non-US Add leaves it out.
    if (SessionState::Current().IsNonUSEdition) i->SetTaxCodeForSale("G");
    if (SessionState::Current().SessionQBXMLVersionNumber >= Currency::FromInt(7)) i->SetUnitOfMeasureSetRef("Each");
    return i;
  };
  auto service = [] {
    auto s = ItemService::Create();
    s->SetName("Consult");
    // The flag has to be set before the block is used: SalesAndPurchase returns null while the
    // item holds the other kind, and the reference below is taken without a check.
    s->SetHasSalesAndPurchase(true);
    s->SetSalesTaxCode("Tax");
    auto& b = *s->SalesAndPurchase();
    b.SetSalesPrice(95.5);
    b.SetIncomeAccount("Sales");
    b.SetExpenseAccount("Supplies");
    // This reference now has both a name and a ListID. The expected body carries the ListID alone
    // for the income account, while the expense account and the vendor, given by name only, are
    // written with FullName.
    b.IncomeAccountRef().SetListID("A-1");
    b.SetVendor("Acme");
    if (SessionState::Current().IsNonUSEdition) s->SetTaxCodeForPurchase("G");
    return s;
  };
  auto loadedInventory = [] {
    auto i = Loaded<ItemInventory>(
        "<ListID>20-1</ListID><EditSequence>7</EditSequence><Name>Saw</Name><IsActive>true</IsActive>"
        "<SalesTaxCodeRef><ListID>T-1</ListID><FullName>Tax</FullName></SalesTaxCodeRef>"
        "<ReorderPoint>4</ReorderPoint><QuantityOnHand>3</QuantityOnHand>");
    // A reorder point of -123 is expected to come out as an empty ReorderPoint element in the Mod,
    // not as a number. The value 4 that was loaded must not come through either.
    i->SetReOrderPoint(-123.0f);
    return i;
  };
  auto loadedOtherCharge = [] {
    auto o = Loaded<ItemOtherCharge>(
        "<ListID>30-1</ListID><EditSequence>2</EditSequence><Name>Freight</Name>"
        "<SalesTaxCodeRef><ListID>T-1</ListID><FullName>Tax</FullName></SalesTaxCodeRef>"
        "<SalesOrPurchase><Desc>Ship</Desc><PricePercent>12.5%</PricePercent>"
        "<AccountRef><ListID>A-2</ListID><FullName>Sales</FullName></AccountRef></SalesOrPurchase>");
    // Only the block is changed. The Mod must still carry the item's own fields around it, and in
    // the block the new description with the loaded percentage, where "12.5%" becomes
    // 0000012.50000. The account is left out, as it cannot be changed on a held item.
    o->SalesOrPurchase()->SetDescription("Shipping");
    return o;
  };
  struct Case {
    const char* what;
    int version;
    bool nonUS;
    std::function<std::shared_ptr<ItemBase>()> make;
    bool mod;
    const char* body;
  };
  // The texts differ where version, edition or class matter. From 7.0 the inventory Add gains a
  // part number and the unit-of-measure set. On the Canadian session the tax code for sale
  // replaces the sales tax code. Inventory writes its active flag as 1 in an Add and as true in a
  // Mod, while a service writes true in its Add. In a Mod, inventory refers to the loaded tax code
  // by name and the other charge by ListID. The quantity on hand is sent in an inventory Add but
  // not in its Mod.
  const Case cases[] = {
      {"inventory, US 6.0", 6, false, inventory, false,
       "<ItemInventoryAddRq requestID = \"1\"><ItemInventoryAdd><Name>Hammer</Name><IsActive>1</IsActive>"
       "<ParentRef><FullName>Tools</FullName></ParentRef><SalesTaxCodeRef><FullName>Tax</FullName>"
       "</SalesTaxCodeRef><SalesDesc></SalesDesc><SalesPrice>0098765.43000</SalesPrice><IncomeAccountRef><FullName>Sales"
       "</FullName></IncomeAccountRef><PurchaseDesc></PurchaseDesc><PurchaseCost>0000001.23456</PurchaseCost><COGSAccountRef>"
       "<FullName>Cost</FullName></COGSAccountRef><AssetAccountRef><FullName>Stock</FullName></AssetAccountRef>"
       "<QuantityOnHand>0000000.00000</QuantityOnHand><TotalValue>0.00</TotalValue></ItemInventoryAdd>"
       "</ItemInventoryAddRq>"},
      {"inventory, US 7.0", 7, false, inventory, false,
       "<ItemInventoryAddRq requestID = \"1\"><ItemInventoryAdd><Name>Hammer</Name><IsActive>1</IsActive>"
       "<ParentRef><FullName>Tools</FullName></ParentRef><ManufacturerPartNumber></ManufacturerPartNumber><UnitOfMeasureSetRef>"
       "<FullName>Each</FullName></UnitOfMeasureSetRef><SalesTaxCodeRef><FullName>Tax</FullName>"
       "</SalesTaxCodeRef><SalesDesc></SalesDesc><SalesPrice>0098765.43000</SalesPrice><IncomeAccountRef><FullName>Sales"
       "</FullName></IncomeAccountRef><PurchaseDesc></PurchaseDesc><PurchaseCost>0000001.23456</PurchaseCost><COGSAccountRef>"
       "<FullName>Cost</FullName></COGSAccountRef><AssetAccountRef><FullName>Stock</FullName></AssetAccountRef>"
       "<QuantityOnHand>0000000.00000</QuantityOnHand><TotalValue>0.00</TotalValue></ItemInventoryAdd>"
       "</ItemInventoryAddRq>"},
      {"inventory, CA 3.0", 3, true, inventory, false,
       "<ItemInventoryAddRq requestID = \"1\"><ItemInventoryAdd><Name>Hammer</Name><IsActive>1</IsActive>"
       "<ParentRef><FullName>Tools</FullName></ParentRef><TaxCodeForSaleRef><FullName>G</FullName>"
       "</TaxCodeForSaleRef><SalesDesc></SalesDesc><SalesPrice>0098765.43000</SalesPrice><IncomeAccountRef><FullName>Sales"
       "</FullName></IncomeAccountRef><PurchaseDesc></PurchaseDesc><PurchaseCost>0000001.23456</PurchaseCost><COGSAccountRef>"
       "<FullName>Cost</FullName></COGSAccountRef><AssetAccountRef><FullName>Stock</FullName></AssetAccountRef>"
       "<QuantityOnHand>0000000.00000</QuantityOnHand><TotalValue>0.00</TotalValue></ItemInventoryAdd>"
       "</ItemInventoryAddRq>"},
      {"loaded inventory Mod, US 6.0", 6, false, loadedInventory, true,
       "<ItemInventoryModRq requestID = \"1\"><ItemInventoryMod><ListID>20-1</ListID><EditSequence>7</EditSequence>"
       "<Name>Saw</Name><IsActive>true</IsActive><SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef>"
       "<SalesDesc></SalesDesc><SalesPrice>0000000.00000</SalesPrice><PurchaseDesc></PurchaseDesc><PurchaseCost>0000000.00000"
       "</PurchaseCost><PrefVendorRef><FullName></FullName></PrefVendorRef><ReorderPoint></ReorderPoint></ItemInventoryMod>"
       "</ItemInventoryModRq>"},
      {"service with both sides, US 7.0", 7, false, service, false,
       "<ItemServiceAddRq requestID = \"1\"><ItemServiceAdd><Name>Consult</Name><IsActive>true</IsActive>"
       "<SalesTaxCodeRef><FullName>Tax</FullName></SalesTaxCodeRef><SalesAndPurchase><SalesPrice>0000095.50000"
       "</SalesPrice><IncomeAccountRef><ListID>A-1</ListID></IncomeAccountRef><PurchaseCost>0000000.00000"
       "</PurchaseCost><ExpenseAccountRef><FullName>Supplies</FullName></ExpenseAccountRef><PrefVendorRef>"
       "<FullName>Acme</FullName></PrefVendorRef></SalesAndPurchase></ItemServiceAdd></ItemServiceAddRq>"},
      {"service with both sides, CA 3.0", 3, true, service, false,
       "<ItemServiceAddRq requestID = \"1\"><ItemServiceAdd><Name>Consult</Name><IsActive>true</IsActive>"
       "<TaxCodeForPurchaseRef><FullName>G</FullName></TaxCodeForPurchaseRef><SalesAndPurchase><SalesPrice>"
       "0000095.50000</SalesPrice><IncomeAccountRef><ListID>A-1</ListID></IncomeAccountRef><PurchaseCost>"
       "0000000.00000</PurchaseCost><ExpenseAccountRef><FullName>Supplies</FullName></ExpenseAccountRef>"
       "<PrefVendorRef><FullName>Acme</FullName></PrefVendorRef></SalesAndPurchase></ItemServiceAdd>"
       "</ItemServiceAddRq>"},
      {"loaded other charge Mod, CA 3.0", 3, true, loadedOtherCharge, true,
       "<ItemOtherChargeModRq requestID = \"1\"><ItemOtherChargeMod><ListID>30-1</ListID><EditSequence>2"
       "</EditSequence><Name>Freight</Name><IsActive>true</IsActive><SalesTaxCodeRef><ListID>T-1</ListID>"
       "</SalesTaxCodeRef><SalesOrPurchaseMod><Desc>Shipping</Desc><PricePercent>0000012.50000</PricePercent>"
       "</SalesOrPurchaseMod></ItemOtherChargeMod></ItemOtherChargeModRq>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session(c.version, c.nonUS);
    auto item = c.make();
    // The whole text is compared, so the order of the elements is checked too; a field moved
    // within a body fails here even if its value is right.
    EXPECT_EQ(Body(*item, c.mod), c.body);
  }

  // The classes' own forms: a discount and a payment go in once; a
  // subtotal's Mod carries its description alone.
  Session(6);
  auto d = ItemDiscount::Create();
  d->SetName("Spring");
  d->PlaceUnder("Discounts");
  d->SetAccount("Sales");
  // The raw value of a Currency counts ten-thousandths, so 987654300 is 98765.43. The body writes
  // it with five decimals as a rate in percent, and SalesCost gives back the same number.
  d->SetAmount(Currency::FromRaw(987654300));
  // Full name and level are known before anything is committed: placing the item under a parent
  // joins the two names with a colon and sets the level to 1.
  EXPECT_EQ(d->FullName(), "Discounts:Spring");
  EXPECT_EQ(d->Sublevel(), 1);
  EXPECT_EQ(Body(*d, false),
            "<ItemDiscountAddRq requestID = \"1\"><ItemDiscountAdd><Name>Spring</Name><IsActive>1</IsActive>"
            "<ParentRef><FullName>Discounts</FullName></ParentRef><ItemDesc></ItemDesc><DiscountRatePercent>0098765.43000"
            "</DiscountRatePercent><AccountRef><FullName>Sales</FullName></AccountRef></ItemDiscountAdd>"
            "</ItemDiscountAddRq>");
  EXPECT_EQ(d->SalesCost(), 98765.43);
  // The state is forced to Dirty so that the refusal comes from the class having no Mod, and not
  // from an item with nothing to change.
  d->SetObjectState(voObjectStateDirty);
  try {
    Body(*d, true);
    ADD_FAILURE();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Description, "Modify not allowed");
  }
  auto p = ItemPayment::Create();
  p->SetName("Cash In");
  // With the flag off the payment writes the word false, where the discount above, left active,
  // writes 1.
  p->SetIsActive(false);
  p->SetDepositToAccount("Bank");
  p->DepositToAccountRef().SetListID("B-1");
  p->SetPaymentMethod("Cash");
  // Both references now have a name and a ListID, but they are written differently: the deposit
  // account by its ListID and the payment method by its full name.
  p->PaymentMethodRef().SetListID("P-1");
  EXPECT_EQ(Body(*p, false),
            "<ItemPaymentAddRq requestID = \"1\"><ItemPaymentAdd><Name>Cash In</Name><IsActive>false</IsActive>"
            "<ItemDesc></ItemDesc><DepositToAccountRef><ListID>B-1</ListID></DepositToAccountRef><PaymentMethodRef>"
            "<FullName>Cash</FullName></PaymentMethodRef></ItemPaymentAdd></ItemPaymentAddRq>");
  // A name is loaded as well, yet the Mod holds only the two identifying fields and the
  // description.
  auto t = Loaded<ItemSubtotal>("<ListID>40-1</ListID><EditSequence>3</EditSequence><Name>Sub</Name>");
  t->SetDescription("Sum so far");
  EXPECT_EQ(Body(*t, true),
            "<ItemSubtotalModRq requestID = \"1\"><ItemSubtotalMod><ListID>40-1</ListID><EditSequence>3"
            "</EditSequence><ItemDesc>Sum so far</ItemDesc></ItemSubtotalMod></ItemSubtotalModRq>");
  // Its name error is keyed "0", with the number 0.
  auto u = ItemSubtotal::Create();
  EXPECT_FALSE(u->Validate());
  ASSERT_EQ(u->Errors()->Count(), 1);
  // The Variant holds a string, so this is a lookup by key. A number here would ask for a
  // position, and positions count from 1.
  EXPECT_EQ(u->Errors()->Item(Variant("0"))->Description(), "Name must be entered");
  // Modify requests of an other charge need qbXML 3.0.
  Session(2);
  auto o = Loaded<ItemOtherCharge>();
  // The item is loaded and Clean, and the body is asked for directly. The version check is
  // therefore part of writing the Mod and does not depend on the state or on a Commit.
  EXPECT_THROW(Body(*o, true), ComponentError);
}

// A mixed answer builds each class; prices keep their five decimals; a Ret
// of a type without a class stops the load with "Unknown Item".
TEST(ItemsLoad, MixedAnswerAndPrices) {
  EnsureLibraryStarted();
  Session(6);
  auto items = Items::Create();
  pugi::xml_document d;
  // Holds one record of each of seven types in a fixed order. The part "N" names the inventory
  // item "I" as its parent, and the discount gives an amount, not a percentage.
  d.load_string(
      "<ItemQueryRs>"
      "<ItemServiceRet><ListID>1</ListID><Name>S</Name><SalesAndPurchase><SalesPrice>123456.78</SalesPrice>"
      "<PurchaseCost>0.12345</PurchaseCost></SalesAndPurchase></ItemServiceRet>"
      "<ItemInventoryRet><ListID>2</ListID><Name>I</Name><SalesPrice>98765.43</SalesPrice></ItemInventoryRet>"
      "<ItemNonInventoryRet><ListID>3</ListID><Name>N</Name><ParentRef><FullName>I</FullName></ParentRef>"
      "</ItemNonInventoryRet>"
      "<ItemOtherChargeRet><ListID>4</ListID><Name>O</Name><SalesOrPurchase><PricePercent>12.5%</PricePercent>"
      "</SalesOrPurchase></ItemOtherChargeRet>"
      "<ItemSubtotalRet><ListID>5</ListID><Name>T</Name><ItemDesc>sum</ItemDesc></ItemSubtotalRet>"
      "<ItemDiscountRet><ListID>6</ListID><Name>D</Name><DiscountRate>15.00</DiscountRate></ItemDiscountRet>"
      "<ItemPaymentRet><ListID>7</ListID><Name>P</Name></ItemPaymentRet>"
      "</ItemQueryRs>");
  items->LoadFromDom(d.document_element());
  ASSERT_EQ(items->Count(), 7);
  // Listed in the order of the records above, since the loop matches them by position. Array index
  // i belongs to collection position i + 1.
  const qbEnumItemType types[] = {qbItemService,  qbItemInventory, qbItemNonInventory, qbItemOtherCharge,
                                  qbItemSubtotal, qbItemDiscount,  qbItemPayment};
  for (int i = 0; i < 7; ++i) {
    auto item = items->ItemAt(Variant(i + 1));
    EXPECT_EQ(item->ItemType(), types[i]);
    EXPECT_EQ(item->ObjectState(), voObjectStateClean);
    // CastObject must hand back the same object seen through another base, not a copy, which
    // comparing the two shared pointers shows.
    EXPECT_EQ(Items::CastObject(item), std::dynamic_pointer_cast<platform::Object>(item));
  }
  auto s = items->ItemAt(Variant("S"));
  EXPECT_EQ(s->SalesCost(), 123456.78);
  EXPECT_EQ(s->PurchaseCost(), 0.12345);
  EXPECT_TRUE(s->HasSalesAndPurchase());
  // A Clean, loaded item can be written as an Add as well. The price 123456.78 fills six of the
  // seven digits before the point, so one zero goes in front.
  EXPECT_EQ(Body(*std::dynamic_pointer_cast<ItemService>(s), false).find("<SalesPrice>0123456.78000</SalesPrice>") !=
                std::string::npos,
            true);
  EXPECT_EQ(items->ItemAt(Variant("I"))->SalesCost(), 98765.43);
  // The key joins the parent's name and the item's own. The level stays 0 because the answer has
  // no Sublevel element: it is not worked out from the parent when a record is read. The parent
  // still finds its child.
  EXPECT_EQ(items->ItemAt(Variant("I:N"))->Sublevel(), 0);
  EXPECT_EQ(items->ItemAt(Variant("I"))->Children()->Count(), 1);
  auto o = items->ItemAt(Variant("O"));
  // The percent sign in "12.5%" is dropped from the number and only the element decides that the
  // price is a percentage. A sales-or-purchase block has a single price, so the purchase cost
  // gives the same 12.5.
  EXPECT_TRUE(o->SalesCostIsPercent());
  EXPECT_EQ(o->PurchaseCost(), 12.5);
  EXPECT_EQ(items->ItemAt(Variant("T"))->SalesDescription(), "sum");
  auto discount = items->ItemAt(Variant("D"));
  EXPECT_EQ(discount->SalesCost(), 15);
  // The rate came in the DiscountRate element, an amount, so the discount does not count as a
  // percentage.
  EXPECT_FALSE(discount->SalesCostIsPercent());

  d.load_string("<ItemQueryRs><ItemPaymentRet><Name>P2</Name></ItemPaymentRet><ItemKitRet><Name>G</Name>"
                "</ItemKitRet></ItemQueryRs>");
  try {
    // Loading into the same collection first drops the seven earlier members. The payment is then
    // read, and the unknown element after it stops the load, which leaves the count of 1 checked
    // below.
    items->LoadFromDom(d.document_element());
    ADD_FAILURE();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInternal);
    EXPECT_EQ(e.Source, "Pavimo: Items");
    EXPECT_EQ(e.Description, "Unknown Item");
  }
  EXPECT_EQ(items->Count(), 1);  // the items before it stay
  // Types and item types out of range are refused before anything is sent.
  EXPECT_THROW(items->GetAll(13), ComponentError);
  try {
    // Deleting an assembly through this call is refused because of its type, before the ListID has
    // any part in it.
    items->Delete("1", qbItemAssembly);
    ADD_FAILURE();
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kInvalidItemType);
  }
  // Only the master adds.
  EXPECT_THROW(items->AddSubTotal("Sub", ""), ComponentError);
}

// Fills the simulated QuickBooks with a small set of records and connects to it. The tests share
// these names: the accounts cover income, expense and other types, there are two vendors to switch
// between, and the three items are a part and two services.
class ItemsTest : public testing::SessionTest {
 protected:
  void SetUp() override {
    // The base class goes first, as the imports and the connection below use what it provides.
    SessionTest::SetUp();
    Import("AccountQueryRs",
           Account("A-1", "Sales", "Income") + Account("A-2", "Supplies", "Expense") +
               Account("A-3", "Travel", "OtherExpense") + Account("A-4", "Cost", "CostOfGoodsSold") +
               Account("A-5", "Stock", "OtherCurrentAsset") + Account("A-6", "Bank", "Bank"));
    Import("VendorQueryRs", Named("VendorRet", "V-1", "Acme Supply") + Named("VendorRet", "V-2", "Bolt Parts"));
    Import("SalesTaxCodeQueryRs", Named("SalesTaxCodeRet", "T-1", "Tax"));
    Import("PaymentMethodQueryRs", Named("PaymentMethodRet", "P-1", "Cash"));
    Import("ItemNonInventoryQueryRs",
           Named("ItemNonInventoryRet", "I-1", "Widgets", "<SalesOrPurchase><Price>2.00</Price><AccountRef>"
                                                          "<FullName>Sales</FullName></AccountRef></SalesOrPurchase>"));
    // "Labor" holds both sides and a vendor known by ListID, which the vendor test needs. "Saw" is
    // a top-level service whose name the rename test uses again one level down.
    Import("ItemServiceQueryRs",
           Named("ItemServiceRet", "I-2", "Labor",
                 "<SalesAndPurchase><SalesPrice>50.00</SalesPrice><IncomeAccountRef><FullName>Sales</FullName>"
                 "</IncomeAccountRef><ExpenseAccountRef><FullName>Supplies</FullName></ExpenseAccountRef>"
                 "<PrefVendorRef><ListID>V-1</ListID><FullName>Acme Supply</FullName></PrefVendorRef>"
                 "</SalesAndPurchase>") +
               Named("ItemServiceRet", "I-3", "Saw",
                     "<SalesOrPurchase><AccountRef><FullName>Sales</FullName></AccountRef></SalesOrPurchase>"));
    Connect();
    // With ErrorMode off, a failed Commit reports through its result and the Errors collections,
    // which is what the tests read.
    SessionState::Current().ErrorMode = false;
    items_ = SessionState::Current().Company->Items();
  }
  // The account type matters to the tests: it decides whether an item on that account counts as
  // holding an expense account.
  static std::string Account(const char* id, const char* name, const char* type) {
    return Named("AccountRet", id, name, std::string("<AccountType>") + type + "</AccountType>");
  }
  // The texts are put into the XML as they stand, so names must not contain characters such as &
  // or <. The last argument is XML on purpose and goes in after the common fields. FullName equals
  // the name, so this builds top-level records only.
  static std::string Named(const char* ret, const char* id, const char* name, const std::string& more = {}) {
    return std::string("<") + ret + "><ListID>" + id + "</ListID><EditSequence>1</EditSequence><Name>" + name +
           "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive>" + more + "</" + ret + ">";
  }
  std::shared_ptr<Items> items_;
};

TEST_F(ItemsTest, EveryTypeCommitsInOneMessageAndReadsBackClean) {
  ASSERT_TRUE(items_);
  ASSERT_EQ(items_->GetAll(0), 3);
  // A change made on the loaded service's block, and a member left Clean
  // between the new ones.
  auto labor = std::dynamic_pointer_cast<ItemService>(items_->ItemAt(Variant("Labor")));
  // Changes the block alone. The service then reports Dirty and goes out as a Mod in the same
  // Commit as the new items, while "Saw" and "Widgets" stay Clean.
  labor->SalesAndPurchase()->SetSalesPrice(123456.78);
  // The parent "Labor" is a service too, as a parent has to be of the same type. The cost of 12.5
  // belongs to the purchase side and the price of 60 to the sales side, as the checks further down
  // confirm.
  auto service = items_->AddServiceWithSalesAndPurchase("Install", "Labor", "Tax", "Supplies", "Sales", 12.5,
                                                        "parts", 60, "installing", "Acme Supply");
  EXPECT_EQ(service->Sublevel(), 1);
  auto inventory = items_->AddInventory("Hammer", "Sales", "Cost", "Stock", "", 4.25, "", 9.99, "", 5);
  auto nonInventory = items_->AddNonInventoryWithSalesOrPurchase("Nails", "Widgets", "box", 3.5, "Sales", "Tax");
  auto otherCharge = items_->AddOtherChargeWithSalesOrPurchase("Fuel", "", "surcharge", 7.5, true, "Travel");
  auto discount = items_->AddDiscount("Spring", "", "Sales", "10 off", Currency::FromInt(10), true, "");
  auto subtotal = items_->AddSubTotal("Subtotal", "sum");
  auto payment = items_->AddPayment("Deposit", "paid", "Cash", "Bank");
  // Only the fuel charge counts: its single account, Travel, is of type OtherExpense. The nails
  // sit on Sales, an income account. The service does use the expense account Supplies, but it
  // holds both sides, and the answer is true for a sales-or-purchase block only.
  EXPECT_TRUE(otherCharge->ContainsExpenseAccount());
  EXPECT_FALSE(nonInventory->ContainsExpenseAccount());
  EXPECT_FALSE(service->ContainsExpenseAccount());

  // A null argument commits the whole collection, and the result is the number of members that
  // failed. The first error's text is fetched only if there is one, since position 1 would not
  // exist in an empty collection.
  EXPECT_EQ(items_->Commit(nullptr), 0) << (items_->Errors()->Count() ? items_->Errors()->Item(Variant(1))->Description()
                                                                        : "");
  // Covers the three loaded items as well as the seven new ones. A ListID on a new item shows that
  // the answer to its Add was read back into the same object.
  for (const auto& m : *items_) {
    SCOPED_TRACE(m->FullName());
    EXPECT_EQ(m->ObjectState(), voObjectStateClean);
    EXPECT_FALSE(m->ListID().empty());
  }
  EXPECT_EQ(items_->ItemAt(Variant("Labor:Install"))->SalesCost(), 60);

  // What QuickBooks now holds, read by a collection of the caller's own.
  auto again = Items::Create();
  // Three imported items and seven added ones make ten. This collection shares no members with the
  // first, so the values below have been through the written request and the read answer.
  ASSERT_EQ(again->GetAll(0), 10);
  // The price changed inside the block has reached the company, which shows that the Mod for
  // "Labor" was sent along with the Adds.
  EXPECT_EQ(again->ItemAt(Variant("Labor"))->SalesCost(), 123456.78);
  EXPECT_EQ(again->ItemAt(Variant("Labor:Install"))->PurchaseCost(), 12.5);
  EXPECT_EQ(again->ItemAt(Variant("Hammer"))->SalesCost(), 9.99);
  EXPECT_EQ(again->ItemAt(Variant("Widgets:Nails"))->SalesDescription(), "box");
  EXPECT_TRUE(again->ItemAt(Variant("Fuel"))->SalesCostIsPercent());
  EXPECT_EQ(again->ItemAt(Variant("Spring"))->SalesCost(), 10);
  EXPECT_EQ(again->ItemAt(Variant("Subtotal"))->SalesDescription(), "sum");
  EXPECT_EQ(again->ItemAt(Variant("Deposit"))->SalesDescription(), "paid");
}

// A query of one item type asks for that type's records alone; a type
// outside the item types is refused before anything is sent.
TEST_F(ItemsTest, AQueryOfOneTypeAsksForThatTypeAlone) {
  // Type 0 asks for all items. The two services and the one non-inventory part add up to its
  // three, and types without records give 0, not an error.
  const std::pair<std::int32_t, int> kCounts[] = {
      {0, 3}, {qbItemService, 2}, {qbItemNonInventory, 1}, {qbItemInventory, 0}, {qbItemFixedAsset, 0}};
  for (auto [type, count] : kCounts) {
    // A new collection for each type keeps the counts apart, so the objects of one query cannot be
    // taken for those of another.
    auto items = Items::Create();
    EXPECT_EQ(items->GetAll(type), count) << type;
  }
  auto items = Items::Create();
  // Of the two services only "Labor" lies between A and M; "Saw" comes after the range, and
  // "Widgets" is excluded by type as well as by name.
  EXPECT_EQ(items->GetByNameRange("A", "M", 0, {}, qbItemService), 1) << "Labor";
  EXPECT_EQ(items->ItemAt(Variant("Labor"))->ListID(), "I-2");
  EXPECT_THROW(items->GetAll(-1), ComponentError);
}

TEST_F(ItemsTest, AParentOfAnotherTypeAVendorByNameAndAChildRenamed) {
  ASSERT_EQ(items_->GetAll(0), 3);
  // A service under a non-inventory part is refused before anything is sent.
  auto wrong = items_->AddServiceWithSalesOrPurchase("Fitting", "Widgets", "", 1, "Sales");
  // A single item is committed here, and the result of 1 counts its failure. The collection's
  // error says only that validation failed; the cause, a parent of another type, is on the item's
  // own list.
  EXPECT_EQ(items_->Commit(wrong), 1);
  EXPECT_EQ(items_->Errors()->Item(Variant(1))->Number(), err::kValidateFailed);
  ASSERT_EQ(wrong->Errors()->Count(), 1);
  EXPECT_EQ(wrong->Errors()->Item(Variant(1))->Number(), err::kParentItemType);
  // The refused service is still a member and still New. Unless it is removed, by its full name,
  // the later commits of the whole collection would fail on it again.
  items_->Remove(Variant("Widgets:Fitting"));

  // A vendor changed by name on a loaded block: QuickBooks gets the new one,
  // not the old vendor's ListID.
  auto labor = std::dynamic_pointer_cast<ItemService>(items_->ItemAt(Variant("Labor")));
  // The loaded reference holds the ListID V-1 of the old vendor. Setting the name has to let go of
  // it, or the request could still point to Acme Supply. After the Commit the answer gives the new
  // vendor's own ListID, V-2.
  labor->SalesAndPurchase()->SetVendor("Bolt Parts");
  EXPECT_EQ(items_->Commit(nullptr), 0);
  EXPECT_EQ(labor->SalesAndPurchase()->Vendor(), "Bolt Parts");
  EXPECT_EQ(labor->SalesAndPurchase()->VendorRef().ListID(), "V-2");

  // A child renamed to the name of a top-level item: its full name is free.
  auto child = items_->AddServiceWithSalesOrPurchase("Trim", "Labor", "", 1, "Sales");
  // The child is committed first so that it is Clean when renamed; the Dirty state checked below
  // then comes from the rename.
  ASSERT_EQ(items_->Commit(nullptr), 0);
  // "Saw" exists already at the top level, but the names compared are full names, and "Labor:Saw"
  // is free. Repeating the call returns false, because by then that full name is taken, by the
  // child itself.
  EXPECT_TRUE(items_->Rename(child, "Saw"));
  EXPECT_TRUE(items_->ItemExists(Variant("Labor:Saw")));
  EXPECT_EQ(child->ObjectState(), voObjectStateDirty);
  EXPECT_FALSE(items_->Rename(child, "Saw"));
  // Sends the rename to QuickBooks, so the collection has no open change left when the next part
  // commits a single item.
  EXPECT_EQ(items_->Commit(nullptr), 0);

  // QuickBooks' 3180 on a commit is the item list's own message.
  auto dup = items_->AddSubTotal("Again", "");
  // The prepared status applies to the next request, so it is set directly before the Commit that
  // should receive it; a request in between would use it up.
  StatusAtNextRequest(3180, "in use");
  EXPECT_EQ(items_->Commit(dup), 1);
  ASSERT_EQ(dup->Errors()->Count(), 1);
  // The status number is not passed on as it is: the item gets the library's own error for a name
  // in use, and the field "QuickBooks" marks it as coming from the answer and not from validation.
  EXPECT_EQ(dup->Errors()->Item(Variant(1))->Number(), err::kItemNameInUse);
  EXPECT_EQ(dup->Errors()->Item(Variant(1))->Field(), "QuickBooks");
}

}  // namespace
}  // namespace Pavimo60
