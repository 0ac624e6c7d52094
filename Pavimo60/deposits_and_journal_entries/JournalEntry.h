#pragma once
// JournalEntry, JournalEntryLine, JournalEntryLines and JournalEntries: a
// general journal entry (a date, an entry number, a memo and debit and
// credit lines whose totals must agree), its lines and its collection, a
// schema with its hooks on the transaction extension of the record engine.
//
// Every header let marks a loaded entry Dirty; a New entry stays New.
// RefNumber goes into an Add only once assigned. The header memo is kept and
// validated but QuickBooks takes none in an Add or Mod, so none is sent.
//
// Lines are debit or credit by their element name ("JournalDebitLine",
// "JournalCreditLine", or the same with "Ret"); an Add and a Mod send them
// in entry order, the echo debits first. A Mod sends every line as a
// JournalLineMod with its JournalLineType; a line QuickBooks does not hold
// yet goes with TxnLineID "-1". Lines are added only to a New entry.
//
// A loaded entry sends a Mod only when it changed: a header let, or a line
// changed (every line let counts, the amount, side and memo too) or removed.
// An unchanged entry sends nothing, so a commit never rewrites what it only
// read.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "platform/runtime/Currency.h"

namespace Pavimo60 {

#define PV_JOURNALENTRYLINE_FIELDS(X)                                \
  X(Account, "AccountRef", Ref, None, voListAccounts)                \
  X(Amount, "Amount", Currency, None, 0)                             \
  X(Memo, "Memo", Text, None, 0)                                     \
  X(Entity, "EntityRef", Ref, None, voListEntity)                    \
  X(Class, "ClassRef", Ref, None, voListClasses)                     \
  X(SalesTaxItem, "ItemSalesTaxRef", Ref, None, 0)                   \
  X(BillableStatus, "BillableStatus", Enum, None, voeBillableStatus)

class JournalEntryLine : public LineRecord {
  PV_RECORD_FIELDS(PV_JOURNALENTRYLINE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kLinesSpec;
  static std::shared_ptr<JournalEntryLine> Create();
  JournalEntryLine();
  ~JournalEntryLine() override;

  bool IsDebit() const { return isDebit_; }
  const std::string& TxnLineId() const { return TxnLineID(); }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }

  // Each let marks a loaded line Dirty (so its entry goes out as a Mod).
  void SetIsDebit(bool v);
  void SetAmount(platform::Currency v);
  void SetMemo(const std::string& v);
  void SetTxnLineId(const std::string& v);
  // A name that names no account raises 0x800403F6 and keeps the old one;
  // the empty name leaves the line without an account.
  void SetAccount(const std::string& name);
  // Stored without a lookup (Validate checks it).
  void SetClass(const std::string& name);
  // A name that resolves to nothing raises 0x800407DA; the empty name clears.
  void SetEntity(const std::string& name);
  void SetSalesTaxItem(const std::string& name);
  // Both ways from qbXML 3.0 (0x800403ED before it).
  std::int32_t GetBillableStatus() const;
  void SetBillableStatus(std::int32_t v);
  // Reads as the amount "#,##0.00", the empty text for 0. A number sets the
  // amount (and marks the line); the empty text changes nothing; any other
  // text raises 0x80040404.
  std::string AmountAsString() const;
  void SetAmountAsString(const std::string& text);

  // Library only.
  void SetDebitFromElement(bool debit) { isDebit_ = debit; }
  // The line's rules into its Errors (a Clean line passes untested).
  bool ValidateLine();
  // No account, class, entity, memo or amount: passed over by Validate.
  bool IsEmptyLine() const;

 private:
  [[noreturn]] void RaiseError(ErrNum number, const char* message) const;
  bool isDebit_ = false;
  platform::Variant userData_;
};

class JournalEntryLines : public RecordLines {
 public:
  explicit JournalEntryLines(std::int32_t ownerType = voObjectTypeJournalEntry);

  voEnumObjectState ObjectState() const { return state_; }
  void SetObjectState(voEnumObjectState s) { state_ = s; }
  std::shared_ptr<pvErrors> Errors();
  std::shared_ptr<JournalEntryLine> Item(std::size_t position) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // Only while the entry is New (0x800403EA, Source "JournalEntryLines");
  // the values through the line's lets (a let that raises adds nothing);
  // before the line at Before when not 0.
  std::shared_ptr<JournalEntryLine> Add(const std::string& Account = {}, platform::Currency Amount = {},
                                        bool IsDebit = false, const std::string& Class = {},
                                        const std::string& Entity = {}, const std::string& Memo = {},
                                        std::size_t Before = 0);

 private:
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
};

class JournalEntry : public TxnRecord {
 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<JournalEntry> Create();
  JournalEntry();
  ~JournalEntry() override;

  // An entry read without its lines reads them first through the master
  // collection (its header, unsaved edits and state stay).
  JournalEntryLines& Lines();
  const std::string& Memo() const { return memo_; }
  const std::string& TxnLineId() const { return txnLineId_; }
  // The stored times in the qbXML date-time form.
  std::string TimeCreatedText() const;
  std::string TimeModifiedText() const;

  void SetRefNumber(const std::string& v);
  void SetTxnDate(platform::OleDate d);
  void SetMemo(const std::string& v);
  void SetTxnLineId(const std::string& v);

  // Debits less credits over every line; 0 when balanced.
  platform::Currency RemainingAmount() const;

  // The application's custom fields (owner type 22, the registered GUID).
  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

  // Library only: whether the lines changed since they were read.
  bool LinesChanged() const;

 protected:
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  friend struct JournalEntryHooks;
  std::shared_ptr<JournalEntryLines> lines_;
  std::string memo_;
  std::string txnLineId_;
};

class JournalEntries : public TxnCollectionOf<JournalEntries, JournalEntry> {
 public:
  static const schema::TxnProfile kProfile;
  // Master only (0x800403FD). RefNumber only when given; the memo always; a
  // TxnDate of 0 becomes today and is written back.
  std::shared_ptr<JournalEntry> Add(platform::OleDate& TxnDate, const std::string& RefNumber = {},
                                    const std::string& Memo = {});
  std::shared_ptr<JournalEntry> Add() {
    platform::OleDate d;
    return Add(d);
  }

  // Commit of every member, as Commit2.
  std::int32_t CommitAll() { return Commit(nullptr); }
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

}  // namespace Pavimo60
