/*
 * Supplies the schema and the few methods of a card record that a customer holds as a part. One
 * element table serves both the Add and the Mod body, and the schema's callbacks let the engine
 * create a card or ask whether it is empty without knowing its class.
 */
#include "Pavimo60/names/CreditCard.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/pvErrors.h"

namespace Pavimo60 {

using namespace schema;

#define PV_CLASS CreditCard
PV_RECORD_FIELD_TABLE(PV_CREDITCARD_FIELDS)
#undef PV_CLASS

namespace {
using CC = CreditCard;
}  // namespace

// The same children in an Add and a Mod; a month or year of 0 is none.
const Element CreditCard::kBody[] = {
    {&F(CC::F_CardNumber)},
    {&F(CC::F_ExpirationMonth), When::NotEmpty},
    {&F(CC::F_ExpirationYear), When::NotEmpty},
    {&F(CC::F_NameOnCard)},
    {&F(CC::F_Address)},
    {&F(CC::F_PostalCode)},
};

const RecordSchema CreditCard::kSchema{
    .className = "CreditCard",
    .objectType = voEnumListObjectType(0),
    .read = {},
    .add = {CreditCard::kBody},
    .mod = {CreditCard::kBody},
    .ret = {},
    .rules = {},
    .fields = CreditCard::kFields,
    .empty = [](const Record& r) { return static_cast<const CreditCard&>(r).IsEmpty(); },
    .make = [] { return std::shared_ptr<Record>(CreditCard::Create()); },
};

CreditCard::CreditCard() : Record(kSchema) {}

std::shared_ptr<CreditCard> CreditCard::Create() {
  EnsureLibraryStarted();
  return std::make_shared<CreditCard>();
}

// The error list is made on the first call and the same one is returned afterwards.
std::shared_ptr<pvErrors> CreditCard::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

// One value is enough: a card with only an expiry year is not empty.
bool CreditCard::IsEmpty() const {
  return m_CardNumber.empty() && m_NameOnCard.empty() && m_Address.empty() && m_PostalCode.empty() &&
         m_ExpirationMonth == 0 && m_ExpirationYear == 0;
}

}  // namespace Pavimo60
