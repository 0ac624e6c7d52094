/*
 * Turns currency elements into records and keeps those records in a collection. The schema below
 * joins the parts: the field table names the plain fields, ReadHook takes the four format elements
 * whose text has to be converted, and the rules check the name. Symbol position and decimal places
 * are numbers held in members outside the field table. The collection's profile points at the same
 * schema and makes its members through CurrencyType::Create, so read and added currencies are
 * built alike.
 */
#include "Pavimo60/pricelevels/CurrencyType.h"

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/pricelevels/ListValues.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS CurrencyType
PV_RECORD_FIELD_TABLE(PV_CURRENCYTYPE_FIELDS)
#undef PV_CLASS

namespace {

// The character a separator's word names; any other text as it stands.
std::string SeparatorCharacter(const std::string& word) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"Period", "."}, {"Comma", ","}, {"Space", " "}, {"Apostrophe", "'"}};
  for (const auto& [w, c] : kWords)
    if (platform::IEquals(word, w)) return c;
  // A text that is already a character, such as ";", comes back unchanged.
  return word;
}

// The decimal places, as a word ("Zero", "Two") or a number.
std::int16_t Places(const std::string& text) {
  if (platform::IEquals(text, "Zero")) return 0;
  if (platform::IEquals(text, "Two")) return 2;
  // "3" gives 3, while a word not handled above, such as "Three", has no leading digits and gives
  // 0.
  return listvalues::LeadingWholeNumber(text);
}

}  // namespace

// Returns true only for an element it has stored; false tells the caller that the element was not
// taken here. The cast is unchecked, so this hook may only stand in the schema of CurrencyType.
bool CurrencyType::ReadHook(Record& r, pugi::xml_node child) {
  auto& c = static_cast<CurrencyType&>(r);
  std::string_view n = child.name();
  std::string text = platform::xml::Text(child);
  // A position outside 16 bits raises Overflow out of the hook, and the old value stays.
  if (n == "SymbolPos") c.symbolPos_ = listvalues::LeadingWholeNumber(text);
  else if (n == "DecimalPlaces") c.decimalPlaces_ = Places(text);
  else if (n == "DecimalSeparator") c.m_DecimalSep = SeparatorCharacter(text);
  else if (n == "ThousandSeparator") c.m_ThousandSep = SeparatorCharacter(text);
  else return false;
  return true;
}

namespace {

// Only an empty name is refused: a limit of three characters (the length of
// a code) would refuse every currency's real name.
const Rule kRules[] = {
    {Check::Required, &ListObject::kName, 0, err::kNameNull, "Name", msg::kNameNull},
};

}  // namespace

// Designated initializers must keep the order in which RecordSchema declares its members. The mod
// body has no elements, only the message for its refusal.
const RecordSchema CurrencyType::kSchema{
    .className = "Currency",
    .objectType = voObjectTypeCurrency,
    .listType = voListCurrencies,
    .read = flat::kRead,
    .add = {flat::kAdd, BoolText::Word},
    .mod = {{}, BoolText::Digit, msg::kModifyNotAllowed},
    .ret = {flat::kRet, BoolText::Word},
    .rules = kRules,
    .readHook = &CurrencyType::ReadHook,
    .fields = CurrencyType::kFields,
};

std::shared_ptr<CurrencyType> CurrencyType::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CurrencyType>();
}

CurrencyType::CurrencyType() : ActiveListObject(kSchema) {}

const CollectionProfile CurrencyTypes::kProfile{
    .row = "Currency",
    .record = &CurrencyType::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(CurrencyType::Create()); },
    .invalidMemberByPosition = true,
    // The filtered queries ask for active currencies only.
    .nameFiltersAll = false,
    .dateSpanAll = false,
};

std::shared_ptr<CurrencyTypes> CurrencyTypes::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CurrencyTypes>();
}

CurrencyTypes::CurrencyTypes() : ListCollection(kProfile) {}

// The unchecked cast holds because newMember and Add both put CurrencyType objects into the
// collection.
std::shared_ptr<CurrencyType> CurrencyTypes::CurrencyTypeAt(const Variant& key) const {
  return std::static_pointer_cast<CurrencyType>(Member(key));
}

// The master check comes first, so a refused call creates nothing. The name is set before AddNew
// because the collection files the currency under it.
std::shared_ptr<CurrencyType> CurrencyTypes::Add(const std::string& Name, bool IsActive, const std::string&) {
  RequireMaster();
  auto c = CurrencyType::Create();
  c->SetName(Name);
  c->SetIsActive(IsActive);
  AddNew(c);
  return c;
}

PV_COMPANY_COLLECTION(CurrencyTypes)

}  // namespace Pavimo60
