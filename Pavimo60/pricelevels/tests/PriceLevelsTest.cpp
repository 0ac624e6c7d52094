// Price levels, currencies and unit-of-measure sets on the record engine:
// the level's effective state and its bodies, the readers of the three
// records (read twice into one object, as every commit does), and the
// collections against the simulated QuickBooks on a generated company.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemDiscount.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/pricelevels/UnitOfMeasureSet.h"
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

// Takes whole versions only. The number lives in the current session state and not in the test, so
// a test that sets it has to put 0 back at its end or later tests run on its version.
void SetVersion(int whole) { SessionState::Current().SessionQBXMLVersionNumber = Currency::FromInt(whole); }

// The node returned points into the caller's document, so the document must outlive it, and a
// second call on the same document invalidates earlier nodes. The parse result is not checked:
// text that fails to parse shows up as an empty or partial record in the expectations.
pugi::xml_node Parse(pugi::xml_document& d, const std::string& text) {
  d.load_string(text.c_str());
  return d.document_element();
}

// Each of the three body helpers makes its own builder, so a text holds one request or response
// and nothing from an earlier call. Errors raised while the body is built pass through to the
// test, which several tests below rely on.
std::string AddBody(pvBase& o) {
  auto b = xmlBldr::Create();
  b->InsertAddRq(o, 1);
  return b->GetXML().ToString();
}
std::string ModBody(pvBase& o) {
  auto b = xmlBldr::Create();
  b->InsertModRq(o, 1);
  return b->GetXML().ToString();
}
std::string RetBody(pvBase& o) {
  auto b = xmlBldr::Create();
  b->InsertQueryRs(o, 1);
  return b->GetXML().ToString();
}
using testing::Has;

// Covers both kinds of entry: a price with five decimals, a negative percentage and a plain price.
// The type stands before the entries, and ReadLevel depends on that when it swaps it.
constexpr const char* kPerItemRet =
    "<PriceLevelRet><ListID>P1</ListID><EditSequence>5</EditSequence><Name>Preferred</Name>"
    "<IsActive>true</IsActive><PriceLevelType>PerItem</PriceLevelType>"
    "<PriceLevelPerItemRet><ItemRef><ListID>I1</ListID><FullName>Consulting</FullName></ItemRef>"
    "<CustomPrice>85.12345</CustomPrice></PriceLevelPerItemRet>"
    "<PriceLevelPerItemRet><ItemRef><ListID>I2</ListID><FullName>Part 100</FullName></ItemRef>"
    "<CustomPricePercent>-7.5</CustomPricePercent></PriceLevelPerItemRet>"
    "<PriceLevelPerItemRet><ItemRef><ListID>I3</ListID><FullName>Cable</FullName></ItemRef>"
    "<CustomPrice>2.00</CustomPrice></PriceLevelPerItemRet>"
    "<CurrencyRef><FullName>US Dollar</FullName></CurrencyRef></PriceLevelRet>";

// The search text ends in "<", so it matches the end of the type's value and not the tag
// PriceLevelPerItemRet. Only the 7 letters are replaced and the "<" stays:
// "PerItem</PriceLevelType>" becomes "FixedPercentage</PriceLevelType>". The entries are left in
// place, so a fixed level read this way still has three of them to change.
std::shared_ptr<PriceLevel> ReadLevel(const std::string& ret, const std::string& type = "PerItem") {
  pugi::xml_document d;
  std::string text = ret;
  if (type != "PerItem") text.replace(text.find("PerItem<"), 7, type);
  auto level = PriceLevel::Create();
  level->LoadFromDom(Parse(d, text));
  return level;
}

// Each change of a level QuickBooks holds, and whether it makes the level go
// out as a Mod (the state the commit goes by) and its own state Dirty.
TEST(PriceLevelState, ChangesThatReachQuickBooks) {
  EnsureLibraryStarted();
  struct Case {
    const char* change;
    const char* type;   // as QuickBooks spelled it
    bool sent;          // the effective state is Dirty
    bool ownDirty;      // the level's own state is Dirty
  };
  // "nothing" matches no branch below and is the baseline: a level just read is Clean in both
  // states. The entry rows differ from the first rows in that the change reaches only the
  // effective state, and only when the type is "PerItem".
  const Case cases[] = {
      {"nothing", "PerItem", false, false},
      {"type", "PerItem", true, true},
      {"percentage", "PerItem", true, true},
      {"active flag", "PerItem", true, true},
      {"entry added", "PerItem", true, false},
      {"entry added", "perItem", false, false},  // exact text only
      {"entry removed", "PerItem", true, false},
      {"entry price", "PerItem", true, false},
      {"entry price", "FixedPercentage", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.change) + " on " + c.type);
    // Read anew for each row, because a state made Dirty by one change would hide what the next
    // one does.
    auto level = ReadLevel(kPerItemRet, c.type);
    auto& entries = level->PriceLevelsPerItem();
    // A std::string, so that the comparisons below go by text; on the plain pointers they would
    // compare addresses.
    std::string change = c.change;
    // Sets the value the level already has. The row still expects Dirty, so the let marks the
    // level without comparing old and new.
    if (change == "type") level->SetPriceLevelType(Variant(level->PriceLevelType()));
    else if (change == "percentage") level->SetPriceLevelFixedPercentage(Variant(3));
    else if (change == "active flag") level->SetIsActive(false);
    else if (change == "entry added") entries.Add("Installation", 12.5, true);
    else if (change == "entry removed") entries.RemoveItem(Variant("cable"));
    else if (change == "entry price") entries.Item(Variant(1))->SetCustomPrice(80);
    // The commit goes by this state. For an entry added to a "PerItem" level it is Dirty while the
    // level's own state, checked next, stays Clean.
    EXPECT_EQ(level->ObjectState(), c.sent ? voObjectStateDirty : voObjectStateClean);
    EXPECT_EQ(level->RawObjectState(), c.ownDirty ? voObjectStateDirty : voObjectStateClean);
  }
}

TEST(PriceLevelRead, EntriesKeyedByItemAndReadTwiceOnce) {
  EnsureLibraryStarted();
  pugi::xml_document d;
  auto ret = Parse(d, kPerItemRet);
  auto level = PriceLevel::Create();
  level->LoadFromDom(ret);
  level->LoadFromDom(ret);  // a committed level reads its answer into itself
  auto& entries = level->PriceLevelsPerItem();
  // Three and not six: the second read replaces the entries of the first. The count is asserted
  // because the lookups below need the entries to be there.
  ASSERT_EQ(entries.Count(), 3u);
  EXPECT_EQ(entries.ObjectState(), voObjectStateClean);
  // CustomPrice holds either kind of value, here the percentage from CustomPricePercent, and
  // CustomPriceIsPercent tells which it is. A text index is the item's name in any case, so "PART
  // 100" finds "Part 100".
  EXPECT_EQ(entries.Item(Variant("PART 100"))->CustomPrice(), -7.5);
  EXPECT_TRUE(entries.Item(Variant("part 100"))->CustomPriceIsPercent());
  EXPECT_EQ(entries.Item(Variant(1))->CustomPrice(), 85.12345) << "five decimals kept";
  // A number is a 1-based position, in the order the entries were sent.
  EXPECT_EQ(entries.Item(Variant(3))->Item(), "Cable");
  EXPECT_FALSE(entries.ItemExists(Variant("Installation")));
  EXPECT_EQ(level->ObjectState(), voObjectStateClean);
  // An entry read from QuickBooks keeps its item.
  try {
    // The let has to raise; the line after it is reached only when it does not, and then records
    // the failure.
    entries.Item(Variant(1))->SetItem(Variant("Other"));
    ADD_FAILURE() << "no error";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kFieldCannotBeModified);
    EXPECT_EQ(e.Source, "priceLevelPerItem");
  }
  // A list that was never read goes from no state to Dirty.
  auto fresh = PriceLevel::Create();
  EXPECT_EQ(fresh->PriceLevelsPerItem().ObjectState(), voEnumObjectState(0));
  // The entry is added and taken out again, so the list ends as empty as it began. It is Dirty all
  // the same: the state tells that a change was made, not that the content differs.
  fresh->PriceLevelsPerItem().Add("A", 1, false);
  fresh->PriceLevelsPerItem().RemoveItem(Variant(1));
  EXPECT_EQ(fresh->PriceLevelsPerItem().ObjectState(), voObjectStateDirty);
}

TEST(PriceLevelBodies, AddModAndEcho) {
  EnsureLibraryStarted();
  SetVersion(13);
  // Add: the percentage in plain decimal text for a fixed level, else the entries.
  auto fixed = PriceLevel::Create();
  fixed->SetName("Ten off");
  fixed->SetPriceLevelType(Variant("FixedPercentage"));
  fixed->SetPriceLevelFixedPercentage(Variant(-7.5));
  // This entry must leave no trace: the body expected below closes right after the percentage,
  // since a fixed level sends no entries.
  fixed->PriceLevelsPerItem().Add("Ignored", 1, false);
  std::string add = AddBody(*fixed);
  EXPECT_TRUE(Has(add, "<PriceLevelAdd><Name>Ten off</Name><IsActive>1</IsActive>"
                       "<PriceLevelFixedPercentage>-7.5</PriceLevelFixedPercentage></PriceLevelAdd>"))
      << add;
  // No type is set, and the level then goes the way of the entries, not of the fixed percentage.
  auto untyped = PriceLevel::Create();
  untyped->SetName("Blank");
  auto& e = untyped->PriceLevelsPerItem();
  e.Add("Consulting", 12.5, true);
  // The three entries cover the ways to name an item: by name, by ListID when the name is empty,
  // and not at all. With neither, the ItemRef element is left out but the price still goes.
  e.Add("", 3, false)->ItemRef().SetListID("80000001-1");
  e.Add("", 4, false);
  add = AddBody(*untyped);
  // The flag given to Add picks the element: true writes CustomPricePercent, false CustomPrice.
  // Entry values go with seven digits before the point and five after, so 12.5 becomes
  // 0000012.50000, unlike the plain -7.5 of the fixed level.
  EXPECT_TRUE(Has(add, "<PriceLevelAdd><Name>Blank</Name><IsActive>1</IsActive><PriceLevelPerItem><ItemRef>"
                       "<FullName>Consulting</FullName></ItemRef><CustomPricePercent>0000012.50000"
                       "</CustomPricePercent></PriceLevelPerItem><PriceLevelPerItem><ItemRef><ListID>80000001-1"
                       "</ListID></ItemRef><CustomPrice>0000003.00000</CustomPrice></PriceLevelPerItem>"
                       "<PriceLevelPerItem><CustomPrice>0000004.00000</CustomPrice></PriceLevelPerItem>"
                       "</PriceLevelAdd>"))
      << add;
  EXPECT_FALSE(Has(add, "PriceLevelType"));

  // Mod: from qbXML 4.0 only, without the name, with every entry.
  auto level = ReadLevel(kPerItemRet);
  // Gives the level a fourth entry with no ListID, beside the three that were read.
  level->PriceLevelsPerItem().Add("Installation", 12.5, true);
  SetVersion(3);
  // The inner catch checks the number and throws the same error on, so that EXPECT_THROW still
  // sees it. Without the rethrow the outer check would fail.
  EXPECT_THROW(
      {
        try {
          ModBody(*level);
        } catch (const ComponentError& err) {
          EXPECT_EQ(err.Number, err::kFeatureNotSupported);
          throw;
        }
      },
      ComponentError);
  SetVersion(4);
  // The same level again: the refusal on version 3 must not have changed it, and the new builder
  // holds nothing of the failed try.
  std::string mod = ModBody(*level);
  // The entry was read with ListID I1 and FullName Consulting, but its ItemRef goes out with the
  // name alone.
  EXPECT_TRUE(Has(mod, "<PriceLevelMod><ListID>P1</ListID><EditSequence>5</EditSequence><IsActive>1</IsActive>"
                       "<PriceLevelPerItem><ItemRef><FullName>Consulting</FullName>"))
      << mod;
  // The search is for the exact tag, so the FullName elements of the items do not match it.
  EXPECT_FALSE(Has(mod, "<Name>"));
  EXPECT_TRUE(Has(mod, "<ItemRef><FullName>Installation</FullName></ItemRef><CustomPricePercent>0000012.50000"));
  std::size_t entries = 0;
  // Counts opening tags only, since a closing tag has "/" after its "<". Each search starts one
  // character past the last match, or it would find the same one for ever.
  for (auto p = mod.find("<PriceLevelPerItem>"); p != std::string::npos; p = mod.find("<PriceLevelPerItem>", p + 1))
    ++entries;
  EXPECT_EQ(entries, 4u);

  // The echo: the record's head, the flag as a word; no type, percentage or entries.
  std::string ret = RetBody(*level);
  // The level was read without time stamps, and the echo writes "None" for them. The active flag
  // is the word "true" here but 1 in the Add and Mod bodies.
  EXPECT_TRUE(Has(ret, "<PriceLevelRet><ListID>P1</ListID><TimeCreated>None</TimeCreated><TimeModified>None"
                       "</TimeModified><EditSequence>5</EditSequence><Name>Preferred</Name><IsActive>true"
                       "</IsActive></PriceLevelRet>"))
      << ret;
  // The checks above do not end the test when they fail, so the version is put back in that case
  // too.
  SetVersion(0);
}

TEST(PriceLevelValidate, NameRules) {
  EnsureLibraryStarted();
  struct Case {
    std::string name;
    bool clean;
    ErrNum error;  // 0: valid
  };
  // 31 characters is the longest name allowed. The last row has an empty name like the one before
  // it, but its level is Clean, and then the missing name is no error.
  const Case cases[] = {{std::string(31, 'a'), false, 0},
                        {std::string(32, 'a'), false, err::kNameTooLong},
                        {"", false, err::kNameNull},
                        {"", true, 0}};
  for (const auto& c : cases) {
    auto level = PriceLevel::Create();
    level->SetName(c.name);
    // Set after the name, so that Validate sees Clean whatever state the name let leaves behind.
    if (c.clean) level->SetObjectState(voObjectStateClean);
    EXPECT_EQ(level->Validate(), c.error == 0) << c.name.size();
    if (c.error) {
      // One broken rule gives one error. Asserted, because the next line reads the first entry.
      ASSERT_EQ(level->Errors()->Count(), 1);
      EXPECT_EQ(level->Errors()->Item(std::size_t(1))->Number(), c.error);
    }
  }
}

TEST(CurrencyRead, EveryFieldAsSent) {
  EnsureLibraryStarted();
  struct Case {
    const char* element;
    const char* text;
    const char* expect;  // the field read back as text
  };
  // SymbolPos rounds a half to the even number: 2.5 gives 2 and 3.5 gives 4. DecimalPlaces takes a
  // word or a digit, flags take "FALSE" in capitals or "1", separators come as words and are kept
  // as the character, and an empty rate reads as 0.
  const Case cases[] = {
      {"SymbolPos", "2.5", "2"},   {"SymbolPos", "3.5", "4"},     {"DecimalPlaces", "Two", "2"},
      {"DecimalPlaces", "Zero", "0"}, {"DecimalPlaces", "2", "2"}, {"IsActive", "FALSE", "false"},
      {"IsEmu", "1", "true"},      {"DecimalSeparator", "Comma", ","}, {"ThousandSeparator", "Apostrophe", "'"},
      {"ThousandSeparator", "Space", " "}, {"DecimalSeparator", "Period", "."},
      {"ExchangeRate", "", "0"},   {"ExchangeRate", "1.25", "1.25"}, {"Symbol", "$", "$"},
      {"CurrencyCode", "EUR", "EUR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.element) + "=" + c.text);
    pugi::xml_document d;
    auto cur = CurrencyType::Create();
    cur->LoadFromDom(Parse(d, std::string("<CurrencyRet><Name>Euro</Name><") + c.element + ">" + c.text + "</" +
                                  c.element + "></CurrencyRet>"));
    // Each field is turned into text so that one comparison serves all rows. An element without a
    // branch of its own is read back as the currency code, so a new row for another field needs
    // its own branch.
    std::string e = c.element, got;
    if (e == "SymbolPos") got = std::to_string(cur->SymbolPos());
    else if (e == "DecimalPlaces") got = std::to_string(cur->DecimalPlaces());
    else if (e == "IsActive") got = cur->IsActive() ? "true" : "false";
    else if (e == "IsEmu") got = cur->IsEmu() ? "true" : "false";
    else if (e == "ExchangeRate") got = platform::DoubleToText(cur->ExchangeRate());
    else if (e == "Symbol") got = cur->Symbol();
    else if (e == "DecimalSeparator") got = cur->DecimalSep();
    else if (e == "ThousandSeparator") got = cur->ThousandSep();
    else got = cur->CurrencyCode();
    EXPECT_EQ(got, c.expect);
    // Reading is no change: the currency is Clean after it, whichever field was sent.
    EXPECT_EQ(cur->ObjectState(), voObjectStateClean);
  }
  // The echo ends with the flag unless UserData holds a value; a Dirty
  // currency is never sent as a Mod.
  auto cur = CurrencyType::Create();
  cur->SetName("Euro");
  // UserData is given an object here, not a plain value, and the echo checked next still ends with
  // the flag.
  cur->SetUserData(Variant(std::shared_ptr<platform::Object>(CurrencyType::Create())));
  EXPECT_TRUE(Has(RetBody(*cur), "<IsActive>true</IsActive></CurrencyRet>"));
  EXPECT_TRUE(Has(AddBody(*cur), "<CurrencyAdd><Name>Euro</Name><IsActive>true</IsActive></CurrencyAdd>"));
  EXPECT_THROW(ModBody(*cur), ComponentError);
  // Only an empty name is refused.
  EXPECT_TRUE(cur->Validate());
  cur->SetName("");
  EXPECT_FALSE(cur->Validate());
}

TEST(UnitOfMeasureRead, BothFormsAndReadTwiceOnce) {
  EnsureLibraryStarted();
  // As QuickBooks sends it, and as the table layout (and a company file built
  // from it) has it.
  const char* const forms[] = {
      "<UnitOfMeasureSetRet><ListID>U1</ListID><Name>Length</Name><UnitOfMeasureType>Length</UnitOfMeasureType>"
      "<BaseUnit><Name>Metre</Name><Extra>x</Extra><Abbreviation>m</Abbreviation></BaseUnit>"
      "<RelatedUnit><Name>Roll</Name><Abbreviation>roll</Abbreviation><ConversionRatio>12</ConversionRatio>"
      "</RelatedUnit><RelatedUnit><Name>Kilometre</Name><Abbreviation>km</Abbreviation></RelatedUnit>"
      "<DefaultUnit><UnitUsedFor>Sales</UnitUsedFor><Unit>m</Unit></DefaultUnit>"
      "<DefaultUnit><UnitUsedFor>purchase</UnitUsedFor><Unit>km</Unit></DefaultUnit></UnitOfMeasureSetRet>",
      "<UnitOfMeasureSetRet><ListID>U1</ListID><Name>Length</Name><UnitOfMeasureType>Length</UnitOfMeasureType>"
      "<BaseUnitName>Metre</BaseUnitName><BaseUnitAbbreviation>m</BaseUnitAbbreviation>"
      "<RelatedUnitRet><Name>Roll</Name><Abbreviation>roll</Abbreviation><ConversionRatio>12</ConversionRatio>"
      "</RelatedUnitRet><RelatedUnitRet><Name>Kilometre</Name><Abbreviation>km</Abbreviation></RelatedUnitRet>"
      "<DefaultUnitRet><UnitUsedFor>Sales</UnitUsedFor><Unit>m</Unit></DefaultUnitRet>"
      "<DefaultUnitRet><UnitUsedFor>purchase</UnitUsedFor><Unit>km</Unit></DefaultUnitRet></UnitOfMeasureSetRet>",
  };
  // Both forms have to give the same set. They differ in the base unit, nested or as two flat
  // elements, and in the names of the unit and default elements, with or without "Ret".
  for (const char* form : forms) {
    pugi::xml_document d;
    auto ret = Parse(d, form);
    auto set = UnitOfMeasureSet::Create();
    EXPECT_EQ(set->ObjectState(), voObjectStateNew);
    set->LoadFromDom(ret);
    // If the read appended, this second one would leave four units instead of two.
    set->LoadFromDom(ret);
    EXPECT_EQ(set->BaseUnitName(), "Metre");
    // In the nested form an unknown element stands between the base unit's name and its
    // abbreviation, and it must not stop the read.
    EXPECT_EQ(set->BaseUnitAbbreviation(), "m");
    auto& units = set->RelatedUnits();
    ASSERT_EQ(units.Count(), 2u) << "one copy of the units";
    EXPECT_EQ(units.Item(Variant(1))->Name(), "Roll");
    EXPECT_EQ(units.Item(Variant(1))->ConversionRatio(), 12);
    // The second unit was sent without a ratio, which reads as 0. Code that divides by the ratio
    // has to expect that.
    EXPECT_EQ(units.Item(Variant(2))->ConversionRatio(), 0);
    EXPECT_EQ(set->DefaultSalesUnit(), "m");
    // The form says "purchase" in lower case, so the entry is passed over and the default stays
    // empty, while "Sales" was taken.
    EXPECT_EQ(set->DefaultPurchaseUnit(), "") << "the use is compared exactly";
    EXPECT_TRUE(set->Validate());
    // A set is read only, so building a Mod body for it raises, even though it validates.
    EXPECT_THROW(ModBody(*set), ComponentError);
  }
  auto units = uomRelatedUnits::Create();
  // AddObject answers the new count, so three units added in turn give 1, 2 and 3.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(units->AddObject(uomRelatedUnit::Create()), i);
  // The units have no keys: a text index raises even if a unit of that name is there, so callers
  // have to go by position.
  EXPECT_THROW(units->Item(Variant("Roll")), ComponentError);
}

using GeneratedCompanyTest = testing::GeneratedCompanyTest;

TEST_F(GeneratedCompanyTest, PriceLevelsAddedChangedAndCommitted) {
  auto levels = PavimoGlobals::PriceLevels();
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->ListType(), voListPriceLevels);
  // GetAll answers the number of members it loaded. The later count of 3 builds on this one: two
  // from the company and one added.
  EXPECT_EQ(levels->GetAll(), 2);
  // A "PerItem" level gains an entry and goes out as a Mod with all of them.
  auto preferred = levels->PriceLevelAt(Variant("preferred"));
  ASSERT_EQ(preferred->PriceLevelsPerItem().Count(), 2u);
  preferred->PriceLevelsPerItem().Add("Installation", 12.5, true);
  // A new fixed level goes out as an Add beside it.
  auto added = levels->Add("Wholesale", true, "FixedPercentage", -12.5);
  // One commit sends both the Mod and the Add. 0 means that no member failed; the last test gets 1
  // for a single invalid member.
  EXPECT_EQ(levels->Commit(), 0);
  EXPECT_EQ(preferred->ObjectState(), voObjectStateClean);
  // The answer to the Mod is read into the same object. Three entries show that it replaced the
  // old ones; appended to them it would give six.
  ASSERT_EQ(preferred->PriceLevelsPerItem().Count(), 3u);
  EXPECT_TRUE(preferred->PriceLevelsPerItem().Item(Variant("Installation"))->CustomPriceIsPercent());
  EXPECT_EQ(added->ObjectState(), voObjectStateClean);
  // The new level had no ListID until the answer to its Add was read into it.
  EXPECT_FALSE(added->ListID().empty());
  EXPECT_EQ(added->PriceLevelFixedPercentage(), -12.5);

  // Read back by another collection: what QuickBooks now holds.
  auto other = PriceLevels::Create();
  EXPECT_EQ(other->GetAll(), 3);
  EXPECT_EQ(other->PriceLevelAt(Variant("Preferred"))->PriceLevelsPerItem().Count(), 3u);
  EXPECT_EQ(other->PriceLevelAt(Variant("Wholesale"))->PriceLevelFixedPercentage(), -12.5);
  // Only the master adds.
  try {
    other->Add("Nope");
    ADD_FAILURE() << "no error";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number, err::kMasterOnly);
    EXPECT_EQ(e.Source, "PriceLevel");
  }
}

TEST_F(GeneratedCompanyTest, CurrencyAddedOnTheCompanysCollection) {
  auto company = PavimoGlobals::Company();
  auto currencies = PavimoGlobals::CurrencyTypes();
  ASSERT_TRUE(currencies);
  // Compares the pointers: the global and the company hand out the same collection, so a currency
  // added through one is seen through the other.
  EXPECT_EQ(currencies, company->CurrencyTypes());
  EXPECT_EQ(currencies->ListType(), voListCurrencies);
  EXPECT_EQ(currencies->GetAll(), 3);
  EXPECT_EQ(currencies->CurrencyTypeAt(Variant("euro"))->CurrencyCode(), "EUR");
  // The format as QuickBooks words it.
  auto euro = currencies->CurrencyTypeAt(Variant("Euro"));
  // The two separators are the reverse of the usual US ones, so a reader that mixed them up or
  // fell back on a default would fail here.
  EXPECT_EQ(euro->DecimalSep(), ",");
  EXPECT_EQ(euro->ThousandSep(), ".");
  EXPECT_EQ(euro->DecimalPlaces(), 2);
  EXPECT_EQ(currencies->CurrencyTypeAt(Variant("US Dollar"))->DecimalSep(), ".");
  auto franc = currencies->Add("Swiss Franc");
  EXPECT_EQ(franc->ObjectState(), voObjectStateNew);
  EXPECT_EQ(currencies->Commit(), 0);
  EXPECT_EQ(franc->ObjectState(), voObjectStateClean);
  EXPECT_FALSE(franc->ListID().empty());
  EXPECT_EQ(Stored("Currency", "Swiss Franc", "IsActive"), "true");
  // A currency QuickBooks holds is never modified.
  franc->SetObjectState(voObjectStateDirty);
  EXPECT_THROW(currencies->Commit(), ComponentError);
  // Takes the forced state back, so that no change is left pending on the currency when it is
  // deleted.
  franc->SetObjectState(voObjectStateClean);
  // Deletes by ListID, which the currency has only because the commit above succeeded. The checks
  // after it look in the collection and in the company's data, as it must be gone from both.
  currencies->Delete(franc->ListID());
  EXPECT_FALSE(currencies->ItemExists(Variant("Swiss Franc")));
  EXPECT_EQ(Stored("Currency", "Swiss Franc", "ListID"), "");
}

TEST_F(GeneratedCompanyTest, UnitSetsReadOnly) {
  auto sets = PavimoGlobals::UnitOfMeasureSets();
  ASSERT_TRUE(sets);
  EXPECT_EQ(sets->ListType(), voListUnitOfMeasures);
  EXPECT_EQ(sets->GetAll(), 1);
  auto set = sets->UnitOfMeasureSetAt(Variant(1));
  EXPECT_EQ(set->BaseUnitName(), "Metre");
  ASSERT_EQ(set->RelatedUnits().Count(), 2u);
  EXPECT_EQ(set->RelatedUnits().Item(Variant(2))->Name(), "Kilometre");
  // The ratio is the number of base units in one related unit: a kilometre is 1000 metres.
  EXPECT_EQ(set->RelatedUnits().Item(Variant(2))->ConversionRatio(), 1000);
  EXPECT_EQ(set->DefaultSalesUnit(), "m");
  // Nothing is ever sent by its commit, also by name.
  QbSim::Fault f;
  // With a transport fault planned, a commit that did send something would not pass unnoticed, so
  // the two zeros below show that no request went out.
  f.kind = QbSim::Fault::Kind::Transport;
  QbSim::SetFaultPlan(path_, {f});
  EXPECT_EQ(sets->Commit(), 0);
  // The call by name goes through Invoke and has to reach the same answer as the direct one.
  EXPECT_EQ(sets->Invoke("Commit", {}).ToLong(), 0);
  // Cleared so that the fault does not hit later requests to this company.
  QbSim::ClearFaultPlan(path_);
}

// Commit of one member that fails validation names it in Errors by its
// position: a nameless member has no key to be named by.
TEST_F(GeneratedCompanyTest, CommitOfAnInvalidMemberNamesItsPosition) {
  // With the error mode off, the test expects the failure as a return value and an entry in
  // Errors, not as a raised error.
  qb_->SetErrorMode(false);
  auto company = qb_->Company();
  struct Case {
    const char* collection;
    std::shared_ptr<ListCollection> list;
    std::function<std::shared_ptr<ListObject>()> addNameless;
  };
  auto items = company->Items();
  auto levels = company->PriceLevels();
  auto currencies = company->CurrencyTypes();
  // The lambdas hide that the three Add methods take different arguments. They capture the
  // collections by reference, so those locals have to outlive the table.
  const Case cases[] = {
      {"Items", items, [&] { return items->AddDiscount("", "", "", "", Currency(), false, ""); }},
      {"PriceLevels", levels, [&] { return levels->Add(""); }},
      {"CurrencyTypes", currencies, [&] { return currencies->Add(""); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.collection);
    // Loads the existing members first, so that the nameless one does not end up at position 1.
    c.list->GetAll();
    auto member = c.addNameless();
    // Read after the add: the new member stands last, so the count is its position. With two price
    // levels loaded it would be 3.
    const std::int32_t position = c.list->Count();
    ASSERT_GT(position, 1);
    // Commits this member alone; 1 is the number of members that failed.
    EXPECT_EQ(c.list->Commit(member), 1);
    ASSERT_EQ(c.list->Errors()->Count(), 1);
    auto e = c.list->Errors()->Item(std::size_t(1));
    EXPECT_EQ(e->Number(), err::kValidateFailed);
    // The position is given as text, such as "3" for the third member.
    EXPECT_EQ(e->Field(), std::to_string(position));
    // Removed by position, as it has no key. Left in, the invalid member would stay in the
    // company's collection.
    c.list->Remove(Variant(position));
  }
}

}  // namespace
}  // namespace Pavimo60
