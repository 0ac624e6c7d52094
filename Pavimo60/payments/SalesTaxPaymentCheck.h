#pragma once
// SalesTaxPaymentCheck: a check drawn on a bank account to pay the sales tax
// the company collected, one line per sales-tax item paid
// (salesTaxCheckLines, salesTaxCheckLine); and SalesTaxPaymentChecks, its
// query-only collection.
//
// Read-only in use: a check is read from QuickBooks; every let of its data
// is refused once it was read (0x800403EA), it never becomes Dirty, its Add
// and echo bodies are empty, its Mod is refused at every version, its lines
// refuse Remove once read and refuse being written, and Validate answers
// False. Nothing sends one to QuickBooks: the collection has no Add, Delete,
// Void or Commit and is never a master.
#include <cstdint>
#include <memory>
#include <string>

#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/records/Address.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"

namespace Pavimo60 {

#define PV_SALESTAXCHECKLINE_FIELDS(X)                          \
  X(SalesTaxItem, "ItemSalesTaxRef", Ref, None, voListItems)    \
  X(Amount, "Amount", Currency, None, 0)

class salesTaxCheckLine : public LineRecord {
  PV_RECORD_FIELDS(PV_SALESTAXCHECKLINE_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static const schema::LinesSpec kLinesSpec;
  salesTaxCheckLine();

  const std::string& TxnLineId() const { return TxnLineID(); }
  const platform::Variant& UserData() const { return userData_; }
  void SetUserData(const platform::Variant& v) { userData_ = v; }
  // Reads a line element; an empty Variant.
  platform::Variant FromDom(pugi::xml_node node);
  // Library only: clears the line's Errors; always true.
  bool ValidateLine();
  // Raises 0x800403EB "Insert not supported" (Source "Pavimo: SalesTaxPaymentCheckLine").
  void BuildLineXml(xmlBldr& b);

 private:
  platform::Variant userData_;
};

class salesTaxCheckLines : public RecordLines {
 public:
  salesTaxCheckLines();
  // New until a line was read into the lines, Clean from then on.
  voEnumObjectState ObjectState() const { return state_; }
  std::shared_ptr<pvErrors> Errors();
  // By 1-based position (lines carry no keys); 9 outside them.
  std::shared_ptr<salesTaxCheckLine> Item(const platform::Variant& vntIndexKey) const;
  bool ItemExists(const platform::Variant& vntIndexKey) const;
  // Refused (0x800403EA, Source "SalesTaxCheckLines") once lines were read.
  void Remove(const platform::Variant& vntIndexKey);
  // Never refused.
  void Clear() { ClearForRead(); }
  // Numbers the lines and writes each, which refuses.
  void BuildLinesXml(xmlBldr& b);

 protected:
  // Only the reader makes lines here.
  void Prepare(LineRecord&, bool) override { state_ = voObjectStateClean; }

 private:
  voEnumObjectState state_ = voObjectStateNew;
  std::shared_ptr<pvErrors> errors_;
};

#define PV_SALESTAXCHECK_FIELDS(X)                                  \
  X(Account, "BankAccountRef", Ref, InsertOnly, voListAccounts)     \
  X(PayeeEntity, "PayeeEntityRef", Ref, InsertOnly, voListEntity)   \
  X(Amount, "Amount", Currency, InsertOnly, 0)                      \
  X(Memo, "Memo", Text, InsertOnly, 0)                              \
  X(Address, "Address", Aggregate, None, Pavimo60::Address)         \
  X(IsToBePrinted, "IsToBePrinted", Bool, InsertOnly, 0)

class SalesTaxPaymentCheck : public TxnRecord {
  PV_RECORD_FIELDS(PV_SALESTAXCHECK_FIELDS)

 public:
  static const schema::RecordSchema kSchema;
  static std::shared_ptr<SalesTaxPaymentCheck> Create();
  SalesTaxPaymentCheck();
  ~SalesTaxPaymentCheck() override;

  // The lines; a check read without them reads them first through
  // Company.SalesTaxPaymentChecks. A New check never asks.
  salesTaxCheckLines& Lines();

  // Insert-only, as the generated lets of the data (the account and payee
  // stored as named, never looked up).
  void SetTxnDate(platform::OleDate d);
  void SetRefNumber(const std::string& v);

  // The amount in words, for printing.
  std::string AmountAsString() const;
  // Always False; Errors is left as it is.
  bool Validate() override { return false; }

  std::shared_ptr<DataExtensions> ApplicationFields() { return AppFieldValues(); }

 protected:
  // The check keeps its sink to itself: no line tells it anything.
  void OnLineEvent(voEnumEventTypes, std::string&) override {}

 private:
  static void AfterRead(Record& r);
  std::shared_ptr<salesTaxCheckLines> lines_;
};

class SalesTaxPaymentChecks : public TxnCollectionOf<SalesTaxPaymentChecks, SalesTaxPaymentCheck> {
 public:
  static const schema::TxnProfile kProfile;
};

}  // namespace Pavimo60
