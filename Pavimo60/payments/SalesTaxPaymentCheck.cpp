/*
 * Implements a check that is read from QuickBooks and then only looked at, together with its lines
 * and its collection. The check creates its line collection, gives it to the base record as line
 * set 0 and keeps a typed pointer to the same object, so whatever the reader fills in is what
 * Lines returns. Reading a line turns the collection Clean, and from then on Remove is refused.
 * Writing is closed in several places that belong together: the refusals in the line schema,
 * kNoMod on the check and queryOnly in the profile.
 */
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"

#include "Pavimo60/checks/AmountToWords.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

// PV_CLASS is defined around one class's tables and undefined right after, since the next class
// defines it again.
#define PV_CLASS salesTaxCheckLine
PV_RECORD_FIELD_TABLE(PV_SALESTAXCHECKLINE_FIELDS)
#undef PV_CLASS
#define PV_CLASS SalesTaxPaymentCheck
PV_RECORD_FIELD_TABLE(PV_SALESTAXCHECK_FIELDS)
PV_AGGREGATE_GETTER(SalesTaxPaymentCheck, Address, Pavimo60::Address)
#undef PV_CLASS

namespace {
constexpr const char* kClassName = "SalesTaxPaymentCheck";
constexpr const char* kLineClass = "SalesTaxPaymentCheckLine";
constexpr const char* kLinesSource = "SalesTaxCheckLines";
}  // namespace

// ---------------------------------------------------------------- the lines

namespace {
const Field* const kLineRead[] = {&LineRecord::kTxnLineID};
// QuickBooks answers "SalesTaxPaymentCheckLineRet"; the lines are also read
// under the bare name the simulated QuickBooks keeps them by.
constexpr LineNames kLineNames[] = {{voObjectTypeSalesTaxPaymentCheck, kLineClass, nullptr}};
}  // namespace

// No body of a line may be written: QuickBooks takes no such line.
const RecordSchema salesTaxCheckLine::kSchema{
    .className = kLineClass,
    .objectType = voEnumListObjectType(0),
    .read = kLineRead,
    .add = {.elements = {}, .refusal = msg::kInsertNotSupported},
    .mod = {.elements = {}, .refusal = msg::kInsertNotSupported},
    .ret = {.elements = {}, .refusal = msg::kInsertNotSupported},
    .rules = {},
    .fields = salesTaxCheckLine::kFields,
    .make = [] { return std::shared_ptr<Record>(std::make_shared<salesTaxCheckLine>()); },
};
const LinesSpec salesTaxCheckLine::kLinesSpec{&salesTaxCheckLine::kSchema, nullptr, kLineNames};

salesTaxCheckLine::salesTaxCheckLine() : LineRecord(kSchema) { SalesTaxItemRef(); }

Variant salesTaxCheckLine::FromDom(pugi::xml_node node) {
  schema::ReadRecord(*this, node);
  return {};
}

bool salesTaxCheckLine::ValidateLine() {
  Errors()->Clear();
  return true;
}

// Always ends in an error: the add body has no elements but a refusal, which WriteBody raises.
void salesTaxCheckLine::BuildLineXml(xmlBldr& b) { schema::WriteBody(*this, kSchema.add, b); }

salesTaxCheckLines::salesTaxCheckLines()
    : RecordLines(salesTaxCheckLine::kLinesSpec, voObjectTypeSalesTaxPaymentCheck) {}

// Created on the first call and kept, so callers share one error list for the whole collection.
std::shared_ptr<pvErrors> salesTaxCheckLines::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

std::shared_ptr<salesTaxCheckLine> salesTaxCheckLines::Item(const Variant& key) const {
  // The static cast holds because the schema behind kLinesSpec makes no other type of line.
  return std::static_pointer_cast<salesTaxCheckLine>(RecordLines::Item(key));
}

bool salesTaxCheckLines::ItemExists(const Variant& key) const {
  // Keys that cannot name a line answer false here, before Find sees them. Find gives a 1-based
  // position, so 0 means not found.
  if (key.IsEmpty() || key.IsMissing() || key.IsNull() || key.IsObject()) return false;
  return Find(key) != 0;
}

void salesTaxCheckLines::Remove(const Variant& key) {
  // The state is tested before the key, so on lines that were read even an unknown key gets this
  // refusal. Clear does not set the state back to New, so emptied lines still refuse.
  if (state_ != voObjectStateNew) platform::Raise(err::kFieldCannotBeModified, kLinesSource, msg::kFieldCannotBeModified);
  RemoveItem(key);
}

// With three lines, the first gets key "1" and its write raises, so the other two are neither
// numbered nor written. With no lines the loop does nothing and no error comes.
void salesTaxCheckLines::BuildLinesXml(xmlBldr& b) {
  std::size_t n = 0;
  for (const auto& line : *this) {
    line->SetKey(platform::IntToText(std::int64_t(++n)));
    static_cast<salesTaxCheckLine&>(*line).BuildLineXml(b);
  }
}

// ---------------------------------------------------------------- the check

namespace {
const Field* const kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,
};
}  // namespace

// The Add and echo bodies are empty; the Mod is refused at every version.
const RecordSchema SalesTaxPaymentCheck::kSchema =
    TxnSchema<SalesTaxPaymentCheck>(kClassName, voObjectTypeSalesTaxPaymentCheck, [](RecordSchema& s) {
      s.read = kReadFields;
      s.mod = kNoMod;
      s.afterRead = &SalesTaxPaymentCheck::AfterRead;
    });

// Starts the library before the constructor runs; the profile's newMember makes its checks through
// here too.
std::shared_ptr<SalesTaxPaymentCheck> SalesTaxPaymentCheck::Create() {
  EnsureLibraryStarted();
  return std::make_shared<SalesTaxPaymentCheck>();
}

SalesTaxPaymentCheck::SalesTaxPaymentCheck() : TxnRecord(kSchema, std::make_shared<salesTaxCheckLines>()) {
  // The same object the base holds, not a copy. The static cast is sound because the initializer
  // above created it with this type.
  lines_ = std::static_pointer_cast<salesTaxCheckLines>(LinesShared(0));
  // The address belongs to a transaction, not to a list entry, and has to be told so.
  Address().SetIsListAddress(false);
  // A new check starts with today's date, stored without the state test that SetTxnDate makes.
  SetTxnDateValue(Today());
}

SalesTaxPaymentCheck::~SalesTaxPaymentCheck() = default;

// The address carries an object state of its own, so it is marked Clean separately once the check
// has been read.
void SalesTaxPaymentCheck::AfterRead(Record& r) {
  static_cast<SalesTaxPaymentCheck&>(r).Address().SetObjectState(voObjectStateClean);
}

salesTaxCheckLines& SalesTaxPaymentCheck::Lines() {
  // Has to run before the lines are handed out: a check read without its lines would otherwise
  // look as if it had none. The pointer stays valid, as it was fixed in the constructor.
  ReadLinesOnFirstUse(CollectionSlot::SalesTaxPaymentChecks);
  return *lines_;
}

void SalesTaxPaymentCheck::SetTxnDate(platform::OleDate d) { LetChecked(kTxnDate, Variant(d), Setter::InsertOnly); }

// The check number sets no flag: nothing of this check is ever sent.
void SalesTaxPaymentCheck::SetRefNumber(const std::string& v) {
  // Tested first, so on a check that was read this raises and the old number stays.
  CheckSetter(Setter::InsertOnly);
  kRefNumber.set(*this, Variant(v));
}

// Worked out from the stored amount at each call, so it cannot lag behind a changed amount.
std::string SalesTaxPaymentCheck::AmountAsString() const { return AmountToWords(m_Amount); }

// ---------------------------------------------------------------- the collection

const TxnProfile SalesTaxPaymentChecks::kProfile{
    .className = kClassName,
    .row = "SalesTaxPaymentCheck",
    .newMember = [] { return std::shared_ptr<TxnRecord>(SalesTaxPaymentCheck::Create()); },
    .linkedTxns = false,
    .getMultiple = false,
    .voidable = false,
    .entityOnDateQueries = false,
    .paidStatus = PaidStatusPlace::BeforeLineItems,
    .reReadLinks = false,
    .maxOnNameQueries = false,
    .validateField = schema::ValidateField::CollectionKey,
    .commit2 = false,
    .queryOnly = true,
};

PV_COMPANY_COLLECTION(SalesTaxPaymentChecks)

}  // namespace Pavimo60
