/*
 * Models a journal entry as a header plus debit and credit lines, with tables that tell the record
 * engine which elements to read, send and echo. Setters on a line run CheckModify before storing,
 * and resolve account and entity names at once, while classes wait for validation. Before an entry
 * goes out, its Validate hook checks each used line through ValidateLine, requires debits and
 * credits to cancel out, and trims empty lines at the end. Reading turns the line collection
 * clean, after which it takes no added lines. The collection class creates entries between
 * BeginAdd and EndAdd and exposes Add by name to dispatch callers.
 */
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"

#include <string_view>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/sales/txnSalesBodies.h"
#include "Pavimo60/session/ModConvertDtypes.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObject.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Currency;
using platform::Variant;

#define PV_CLASS JournalEntryLine
PV_RECORD_FIELD_TABLE(PV_JOURNALENTRYLINE_FIELDS)
#undef PV_CLASS

namespace {

using L = JournalEntryLine;
constexpr const char* kLineName = "JournalEntryLine";
constexpr const char* kLinesName = "JournalEntryLines";
constexpr const char* kClassName = "JournalEntry";
constexpr const char* kDebit = "JournalDebitLine";
constexpr const char* kCredit = "JournalCreditLine";

const L& Line(const Record& r) { return static_cast<const L&>(r); }

// A line's side is its element's name: QuickBooks' short names and the
// response layout's "...Ret" forms.
int KindOf(std::string_view element) {
  // Accepts the base name alone or the base plus exactly three characters "Ret". So
  // JournalDebitLine and JournalDebitLineRet both give 1, the credit pair gives 0, and a longer
  // name that merely starts and ends right gives -1.
  auto is = [&](std::string_view base) {
    return element == base || (element.size() == base.size() + 3 && element.starts_with(base) &&
                               element.ends_with("Ret"));
  };
  if (is(kDebit)) return 1;
  if (is(kCredit)) return 0;
  return -1;
}
// Kind 1 is the debit side, matching what KindOf returns; the two must change together, or lines
// that were read would land on the wrong side.
void SetKind(LineRecord& line, int kind) { static_cast<L&>(line).SetDebitFromElement(kind == 1); }
const char* ElementOf(const LineRecord& line) { return Line(line).IsDebit() ? kDebit : kCredit; }
bool IsDebitLine(const LineRecord& line) { return Line(line).IsDebit(); }

// Spells the side out as element text. Only the Mod body uses it; the Add and the echo show the
// side through the element name that ElementOf picks.
void WriteLineType(const Record& r, xmlBldr& b) { b.CreateElement("JournalLineType", Line(r).IsDebit() ? "Debit" : "Credit"); }

// Decides by country and version instead of by content, which is why the sales tax item is listed
// with When::Hook while its neighbours use When::NotEmpty.
bool SalesTaxItemGoes(const Record& r) { return TxnRecord::CountryNotUSAbove5(r); }

// A line's elements (the Mod's TxnLineID comes from the line writer, its
// JournalLineType first). The entity goes by its ListID when it has one,
// the account and class by FullName.
#define PV_JOURNAL_LINE_BODY                                                                            \
  {.field = &F(L::F_Account), .when = When::NotEmpty}, {.field = &F(L::F_Amount), .when = When::NotEmpty}, \
      {.field = &F(L::F_Memo), .when = When::NotEmpty},                                                  \
      {.field = &F(L::F_Entity), .when = When::NotEmpty, .listIdFirst = true},                           \
      {.field = &F(L::F_Class), .when = When::NotEmpty},                                                 \
      {.field = &F(L::F_SalesTaxItem), .when = When::Hook, .whenHook = &SalesTaxItemGoes},               \
  {                                                                                                      \
    .field = &F(L::F_BillableStatus), .when = When::NotEmpty                                             \
  }
const Element kLineBody[] = {PV_JOURNAL_LINE_BODY};
// The same body as the Add with JournalLineType put in front, so an element added to the shared
// macro reaches the Add, the Mod and the echo alike.
const Element kLineMod[] = {{.write = &WriteLineType}, PV_JOURNAL_LINE_BODY};
#undef PV_JOURNAL_LINE_BODY

const Field* const kLineRead[] = {&LineRecord::kTxnLineID};

constexpr LineNames kLineNames[] = {{0, "JournalLine", nullptr}};

}  // namespace

// The rules are empty because a line is not checked on its own here: the entry's Validate hook
// calls ValidateLine for it, after skipping lines that hold nothing.
const RecordSchema JournalEntryLine::kSchema{
    .className = kLineName,
    .objectType = voEnumListObjectType(0),
    .read = kLineRead,
    .add = {kLineBody},
    .mod = {kLineMod},
    .ret = {kLineBody},
    .rules = {},
    .fields = JournalEntryLine::kFields,
    .make = [] { return std::shared_ptr<Record>(JournalEntryLine::Create()); },
};

// The line collection works through these callbacks: kindOf and setKind turn an element name into
// a side when reading, elementOf turns the side back into a name when writing, and retFirst moves
// debit lines ahead in the echo.
const LinesSpec JournalEntryLine::kLinesSpec{.line = &JournalEntryLine::kSchema,
                                             .names = kLineNames,
                                             .kindOf = &KindOf,
                                             .setKind = &SetKind,
                                             .elementOf = &ElementOf,
                                             .retFirst = &IsDebitLine};

std::shared_ptr<JournalEntryLine> JournalEntryLine::Create() {
  EnsureLibraryStarted();
  return std::make_shared<JournalEntryLine>();
}

JournalEntryLine::JournalEntryLine() : LineRecord(kSchema) {}
JournalEntryLine::~JournalEntryLine() = default;

// Joins the setter prefix and the class name into the error's source. The line collection raises
// with its bare class name instead, so callers that compare sources see two forms.
void JournalEntryLine::RaiseError(ErrNum number, const char* message) const {
  platform::Raise(number, std::string(src::kClassSetterPrefix) + kLineName, message);
}

// The side, amount and memo were lets QuickBooks saw nothing of: a loaded
// entry whose line amount changed was never sent. Every let marks the line.
void JournalEntryLine::SetIsDebit(bool v) {
  CheckModify(false);
  isDebit_ = v;
}

void JournalEntryLine::SetAmount(Currency v) {
  CheckModify(false);
  m_Amount = v;
}

void JournalEntryLine::SetMemo(const std::string& v) {
  CheckModify(false);
  m_Memo = v;
}

void JournalEntryLine::SetTxnLineId(const std::string& v) {
  CheckModify(false);
  SetTxnLineID(v);
}

void JournalEntryLine::SetAccount(const std::string& name) {
  CheckModify(false);
  // The name is looked up before m_Account is touched, so an unknown name, or one that finds
  // something other than an account, raises and leaves the former account in place. A non-posting
  // account passes here and is reported by ValidateLine.
  auto found = TxnRecord::Lookup(voListAccounts, name);
  if (!name.empty() && !std::dynamic_pointer_cast<::Pavimo60::Account>(found))
    RaiseError(err::kBadAccount, msg::kBadAccount);
  // A fresh reference replaces the old one, so the ListID of the previous account cannot stay
  // behind beside the new name.
  m_Account = schema::NewRef(voListAccounts);
  m_Account->SetFullName(name);
  if (auto entry = std::dynamic_pointer_cast<pvListObject>(found)) m_Account->SetListID(entry->ListID());
}

void JournalEntryLine::SetClass(const std::string& name) {
  CheckModify(false);
  // Stored without a lookup: an unknown class raises nothing here and shows up later as an error
  // from ValidateLine.
  ClassRef().SetFullName(name);
}

void JournalEntryLine::SetEntity(const std::string& name) {
  CheckModify(false);
  // The empty name is handled before the lookup because a lookup that finds nothing raises;
  // clearing the entity must not.
  if (name.empty()) {
    EntityRef().SetFullName("");
    return;
  }
  auto found = std::dynamic_pointer_cast<pvListObject>(TxnRecord::Lookup(voListEntity, name));
  if (!found) RaiseError(err::kEntityMissing, msg::kEntityMissing);
  m_Entity = schema::NewRef(voListEntity);
  m_Entity->SetFullName(name);
  // The ListID matters beyond the lookup: the line body sends the entity by ListID first, so it
  // has to belong to the same entry as the name.
  m_Entity->SetListID(found->ListID());
}

void JournalEntryLine::SetSalesTaxItem(const std::string& name) {
  CheckModify(false);
  SalesTaxItemRef().SetFullName(name);
}

std::int32_t JournalEntryLine::GetBillableStatus() const {
  modQBObjLib::RequireQBXMLVersion(3);
  return m_BillableStatus;
}

void JournalEntryLine::SetBillableStatus(std::int32_t v) {
  // The version requirement comes before CheckModify, so a session that fails it leaves the line
  // unmarked and its status as it was. Reading the status has the same requirement.
  modQBObjLib::RequireQBXMLVersion(3);
  CheckModify(false);
  m_BillableStatus = v;
}

std::string JournalEntryLine::AmountAsString() const {
  return m_Amount == Currency{} ? std::string() : ModConvertDtypes::CurrencyToGrouped(m_Amount);
}

void JournalEntryLine::SetAmountAsString(const std::string& text) {
  // The empty text leaves the amount as it stands, although AmountAsString returns the empty text
  // for 0. Text made only of blanks is not empty and still goes to the parser.
  if (text.empty()) return;
  auto v = Currency::Parse(platform::Trim(text));
  if (!v) RaiseError(err::kInvalidCharacter, msg::kInvalidCharacter);
  // Goes through SetAmount so that an amount given as text marks the line just like one given as a
  // number; text that does not parse raises before that and changes nothing.
  SetAmount(*v);
}

bool JournalEntryLine::IsEmptyLine() const {
  // The side, the sales tax item and the billable status do not count: a line holding only those
  // is still empty, is skipped by validation and is dropped when it stands at the end.
  return Account().empty() && Class().empty() && Entity().empty() && m_Memo.empty() && m_Amount == Currency{};
}

bool JournalEntryLine::ValidateLine() {
  auto& e = *Errors();
  // Errors from an earlier pass go first, since the result is simply whether the list is still
  // empty at the end. A clean line then returns true without any lookup.
  e.Clear();
  if (ObjectState() == voObjectStateClean) return true;
  // The side carries the sign, so an amount below zero is an error on debit and credit lines
  // alike; zero is accepted.
  if (m_Amount < Currency{}) e.Add(err::kJournalNegative, "Amount", msg::kJournalNegative);
  std::shared_ptr<pvListObject> entity;
  if (!Entity().empty()) {
    entity = std::dynamic_pointer_cast<pvListObject>(TxnRecord::Lookup(voListEntity, Entity()));
    if (!entity) e.Add(err::kEntityMissing, "Entity", msg::kEntityMissing);
  }
  if (!Class().empty() && !TxnRecord::Lookup(voListClasses, Class()))
    e.Add(err::kClassMissing, "Class", msg::kClassMissing);
  if (Account().empty()) {
    e.Add(err::kAccountRequired, "Account", msg::kAccountRequired);
  } else if (auto account = std::dynamic_pointer_cast<::Pavimo60::Account>(TxnRecord::Lookup(voListAccounts, Account()));
             !account) {
    e.Add(err::kBadAccount, "Account", msg::kBadAccount);
  } else {
    // Without an entity the type is 0, which matches neither vendor nor customer. A payable or
    // receivable line with no entity therefore fails here, and one whose entity was not found gets
    // both the missing-entity error and this one.
    const auto type = entity ? entity->ObjectType() : voEnumListObjectType(0);
    switch (account->AccountType()) {
      case qbAccountsPayable:
        if (type != voObjectTypeVendor) e.Add(err::kNeedVendor, "Entity", msg::kNeedVendor);
        break;
      case qbAccountsReceivable:
        if (type != voObjectTypeCustomer) e.Add(err::kNeedCustomer, "Entity", msg::kNeedCustomer);
        break;
      case qbNonPosting: e.Add(err::kNonPostingAccount, "Account", msg::kNonPostingAccount); break;
      default: break;
    }
  }
  return e.Count() == 0;
}

// ---------------------------------------------------------------- lines

JournalEntryLines::JournalEntryLines(std::int32_t ownerType) : RecordLines(JournalEntryLine::kLinesSpec, ownerType) {}

std::shared_ptr<pvErrors> JournalEntryLines::Errors() {
  if (!errors_) errors_ = pvErrors::Create();
  return errors_;
}

std::shared_ptr<JournalEntryLine> JournalEntryLines::Item(std::size_t position) const {
  return std::static_pointer_cast<JournalEntryLine>(LineAt(position));
}

bool JournalEntryLines::ItemExists(const Variant& key) const {
  // Lines have no text keys, so a string is refused even when it reads as a number: the text "2"
  // gives false, while the number 2 gives true once there are two lines.
  if (key.IsString() || !key.IsNumeric()) return false;
  double p = key.ToDouble();
  return p >= 1 && p <= double(Count());
}

std::shared_ptr<JournalEntryLine> JournalEntryLines::Add(const std::string& Account, Currency Amount, bool IsDebit,
                                                         const std::string& Class, const std::string& Entity,
                                                         const std::string& Memo, std::size_t Before) {
  // Only a collection still in the new state takes lines; AfterRead sets it to clean, so a loaded
  // entry refuses them before anything is changed.
  if (state_ != voObjectStateNew)
    platform::Raise(err::kFieldCannotBeModified, kLinesName, msg::kFieldCannotBeModified);
  Errors()->Clear();
  // Worked out before the insertion, because Count() grows with it. With three lines, Before 2
  // gives 2, while Before 0 or 9 gives 4, the end; the handler below needs this position to take
  // the right line out again.
  const std::size_t at = Before >= 1 && Before <= Count() ? Before : Count() + 1;
  auto line = std::static_pointer_cast<JournalEntryLine>(RecordLines::Add(false, Before));
  try {
    if (!Account.empty()) line->SetAccount(Account);
    line->SetAmount(Amount);
    line->SetClass(Class);
    line->SetEntity(Entity);
    line->SetIsDebit(IsDebit);
    line->SetMemo(Memo);
  } catch (...) {
    // A let that raised adds nothing: the line QuickBooks never saw goes.
    Remove(at);
    throw;
  }
  return line;
}

// ---------------------------------------------------------------- the entry

struct JournalEntryHooks {
  static JournalEntry& J(Record& r) { return static_cast<JournalEntry&>(r); }
  static const JournalEntry& J(const Record& r) { return static_cast<const JournalEntry&>(r); }
  // The header memo lives in memo_, outside the generated field table, so these two functions are
  // how the engine reads and stores it through kMemo.
  static Variant GetMemo(const Record& r) { return Variant(J(r).memo_); }
  static void SetMemo(Record& r, const Variant& v) { J(r).memo_ = v.ToString(); }
  static bool Declares(const Record& r) { return dynamic_cast<const JournalEntry*>(&r) != nullptr; }

  static void AfterRead(Record& r) {
    auto& e = J(r);
    e.lines_->SetObjectState(voObjectStateClean);
    // A loaded entry is found by its TxnID; a committed new one keeps its
    // temporary key.
    if (e.CollectionKey().empty()) e.SetCollectionKey(e.TxnId());
  }

  static void Validate(Record& r);
};

namespace {
// The last hook limits this field to journal entries, since its getter and setter cast the record
// without checking its type.
const Field kMemo{"Memo", "Memo", schema::Kind::Text, Setter::None, 0, &JournalEntryHooks::GetMemo,
                  &JournalEntryHooks::SetMemo, nullptr, nullptr, nullptr, &JournalEntryHooks::Declares};

std::string TimeText(platform::OleDate d) { return ModConvertDtypes::DateToQBDateTime(d); }

// The Add: the date, the number once assigned, the lines in entry order.
const Element kAdd[] = {
    {&TxnRecord::kTxnDate},
    {.field = &TxnRecord::kRefNumber, .when = When::Changed},
    {&TxnRecord::kLines1},
};
// The header memo is in neither the Add nor the Mod list; only the read and the echo carry it.
// Memo text that has to go out belongs on the lines.
const Element kMod[] = {
    PV_TXN_MOD_IDENTITY, {&TxnRecord::kTxnDate},
    {&TxnRecord::kRefNumber}, {&TxnRecord::kLines1},
};
// The echo: the header as held, debit lines first.
const Element kRet[] = {
    PV_TXN_RET_IDENTITY,
    {&TxnRecord::kTxnDate},
    {&TxnRecord::kRefNumber},
    {&kMemo},
    {&TxnRecord::kLines1},
    {.write = &salesbodies::WriteUserDataText},
};

const Field* const kReadFields[] = {
    PV_TXN_READ_HEADER, &TxnRecord::kLines1,    &kMemo,
};

const Rule kRules[] = {{schema::Check::Hook, nullptr, 0, 0, nullptr, nullptr, &JournalEntryHooks::Validate}};
}  // namespace

// Memo and number lengths, the exact balance, the used lines; trailing
// empty lines go. A loaded entry is checked only once its lines changed,
// since only then does it go out.
void JournalEntryHooks::Validate(Record& r) {
  auto& e = J(r);
  // The entry's own state does not show edits made to its lines, so both are asked: a clean header
  // with one changed line is still validated.
  if (e.OwnState() == voObjectStateClean && !e.LinesChanged()) return;
  auto& errors = *e.Errors();
  // A loaded entry read without its lines sends none: QuickBooks keeps them.
  const bool lines = !(e.LinesNotLoaded() && e.OwnState() != voObjectStateNew);
  if (platform::Utf8Length(e.memo_) > 4095) errors.Add(err::kMemoLength, "Memo", msg::kMemoLength);
  if (platform::Utf8Length(e.RefNumber()) > 11) errors.Add(err::kEntryNumberLength, "RefNumber", msg::kEntryNumberLength);
  if (!lines) return;
  Currency balance;
  std::size_t position = 0, lastUsed = 0;
  for (const auto& l : *e.lines_) {
    ++position;
    auto& line = static_cast<JournalEntryLine&>(*l);
    // Credits add and debits subtract: a debit of 100 with credits of 60 and 40 runs -100, -40, 0.
    // Empty lines hold 0 and so cannot disturb the sum, even though they are counted before being
    // skipped.
    balance = line.IsDebit() ? balance - line.Amount() : balance + line.Amount();
    if (line.IsEmptyLine()) continue;
    lastUsed = position;
    if (!line.ValidateLine())
      errors.Add(err::kValidateFailed, platform::IntToText(std::int64_t(position)), msg::kValidateFailed);
  }
  if (balance != Currency{}) errors.Add(err::kJournalUnbalanced, "TotalBalance", msg::kJournalUnbalanced);
  // lastUsed is the last position holding anything. Used, empty, used, empty, empty gives 3, so
  // the last two lines go and the empty second one stays, which keeps the positions reported above
  // valid. With no used line at all the error is added and nothing is removed.
  if (lastUsed == 0) {
    errors.Add(err::kNoLines, kLinesName, msg::kNoLines);
    return;
  }
  while (e.lines_->Count() > lastUsed) e.lines_->Remove(e.lines_->Count());
}

// validatesClean makes the engine call Validate for clean entries too; without it a loaded entry
// with only changed lines would miss its checks. Validate itself returns early when nothing
// changed.
const RecordSchema JournalEntry::kSchema{
    .className = kClassName,
    .objectType = voObjectTypeJournalEntry,
    .read = kReadFields,
    .add = {kAdd},
    .mod = {kMod},
    .ret = {kRet},
    .rules = kRules,
    .afterRead = &JournalEntryHooks::AfterRead,
    .readOwnFields = false,
    .validatesClean = true,
    .make = [] { return std::shared_ptr<Record>(JournalEntry::Create()); },
};

std::shared_ptr<JournalEntry> JournalEntry::Create() {
  EnsureLibraryStarted();
  return std::make_shared<JournalEntry>();
}

JournalEntry::JournalEntry() : TxnRecord(kSchema, std::make_shared<JournalEntryLines>()) {
  // The base class and lines_ share one collection; this keeps a typed pointer to it. The
  // unchecked cast holds because the constructor has just passed in a JournalEntryLines.
  lines_ = std::static_pointer_cast<JournalEntryLines>(LinesShared(0));
}

JournalEntry::~JournalEntry() = default;

JournalEntryLines& JournalEntry::Lines() {
  // Lines of a loaded entry may not be there yet, so the first access fetches them. Members that
  // use lines_ directly, such as LinesChanged and RemainingAmount, do not trigger that read.
  ReadLinesOnFirstUse(CollectionSlot::JournalEntries);
  return *lines_;
}

bool JournalEntry::LinesChanged() const { return lines_->Changed(); }

std::string JournalEntry::TimeCreatedText() const { return TimeText(TimeCreated()); }
std::string JournalEntry::TimeModifiedText() const { return TimeText(TimeModified()); }

void JournalEntry::SetRefNumber(const std::string& v) { LetChecked(kRefNumber, Variant(v), Setter::Modify); }

void JournalEntry::SetTxnDate(platform::OleDate d) {
  LetChecked(kTxnDate, Variant(d), Setter::Modify);
}

void JournalEntry::SetMemo(const std::string& v) {
  // The memo is not a table-backed let like the date and number, so the modify check is made by
  // hand before the value is stored.
  CheckSetter(Setter::Modify);
  memo_ = v;
}

void JournalEntry::SetTxnLineId(const std::string& v) {
  CheckSetter(Setter::Modify);
  txnLineId_ = v;
}

Currency JournalEntry::RemainingAmount() const {
  Currency sum;
  for (const auto& l : *lines_) {
    const auto& line = static_cast<const JournalEntryLine&>(*l);
    // Debits minus credits, the opposite sign to the balance in Validate: a debit of 100 and a
    // credit of 60 give 40, the amount still to be credited. A negative result is still to be
    // debited.
    sum = line.IsDebit() ? sum + line.Amount() : sum - line.Amount();
  }
  return sum;
}

// ---------------------------------------------------------------- JournalEntries

const TxnProfile JournalEntries::kProfile{
    .className = kClassName,
    .row = "JournalEntry",
    .newMember = [] { return std::shared_ptr<TxnRecord>(JournalEntry::Create()); },
    .linkedTxns = false,
    .getMultiple = false,
    .voidable = true,
    .entityOnDateQueries = false,
    .loadKey = schema::MemberKey::TxnId,
    .pendingKeys = true,
    // The mend of a commit that rewrote every loaded entry: a loaded entry
    // goes only when changed (its own lets, or its lines).
    .cleanSends = schema::CleanSends::ModWhenLinesChanged,
    .reReadLinks = false,
    .maxOnNameQueries = false,
    .validateField = schema::ValidateField::CollectionKey,
    .commitAll = true,
    .notMemberField = "Object",
    .commitKeysPositions = false,
    .accountAndEntity = true,
    .paidStatusArgs = schema::PaidStatusArgs::None,
};

std::shared_ptr<JournalEntry> JournalEntries::Add(platform::OleDate& TxnDate, const std::string& RefNumber,
                                                  const std::string& Memo) {
  auto e = std::static_pointer_cast<JournalEntry>(BeginAdd());
  // The Add request sends the number only when it was changed, so an empty argument is not passed
  // on to the setter.
  if (!RefNumber.empty()) e->SetRefNumber(RefNumber);
  e->SetMemo(Memo);
  // TxnDate works both ways: a caller that passes no date gets the new entry's own date written
  // back, and a given date is stored in the entry.
  if (TxnDate.IsNone()) TxnDate = e->TxnDate();
  else e->SetTxnDate(TxnDate);
  EndAdd(e);
  return e;
}

Variant JournalEntries::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "Add")) {
    // The date written back by Add lands in this local variable, so a dispatch caller who left it
    // out reads it from the returned entry.
    platform::OleDate d = Date(a, 0, "TxnDate");
    auto e = Add(d, Text(a, 1, "RefNumber"), Text(a, 2, "Memo"));
    return Variant(std::shared_ptr<platform::Object>(e));
  }
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(JournalEntries)

}  // namespace Pavimo60
