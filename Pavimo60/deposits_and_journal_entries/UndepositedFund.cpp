#include "Pavimo60/deposits_and_journal_entries/UndepositedFund.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Pavimo60/company/CollectionMaker.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/ItemPayment.h"
#include "Pavimo60/names/NameArgs.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/sales/txnItemLine.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvErrors.h"
#include "Pavimo60/session/pvListObjectRef.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

using namespace schema;
using platform::Variant;

#define PV_CLASS UndepositedFund
PV_RECORD_FIELD_TABLE(PV_UNDEPOSITEDFUND_FIELDS)
#undef PV_CLASS

namespace {
using U = UndepositedFund;
// The word of the refused modify and of unknown fields.
constexpr const char* kClassName = "ReceivePayment";

const Field* const kReadFields[] = {
    &TxnRecord::kTxnID,        &TxnRecord::kTxnDate, &TxnRecord::kRefNumber, &TxnRecord::kUserData,
    &F(U::F_TxnLineId),        &F(U::F_TxnType),     &F(U::F_Customer),      &F(U::F_Amount),
};
}  // namespace

// Read only: no Add body, the Mod refused, known by its TxnID once read.
const RecordSchema UndepositedFund::kSchema =
    TxnSchema<UndepositedFund>(kClassName, voObjectTypeUndepositedFund, [](RecordSchema& s) {
      s.read = kReadFields;
      s.mod = kNoMod;
      s.afterRead = &KeyByTxnId;
      s.readOwnFields = false;
    });

std::shared_ptr<UndepositedFund> UndepositedFund::Create() {
  EnsureLibraryStarted();
  return std::make_shared<UndepositedFund>();
}

UndepositedFund::UndepositedFund() : TxnRecord(kSchema, nullptr) {}
UndepositedFund::~UndepositedFund() = default;

void UndepositedFund::SetRefNumber(const std::string& v) { kRefNumber.set(*this, Variant(v)); }

// ---------------------------------------------------------------- UndepositedFunds

const TxnProfile UndepositedFunds::kProfile{
    .className = "UndepositedFund",
    .row = "ReceivePaymentToDeposit",
    .newMember = [] { return std::shared_ptr<TxnRecord>(UndepositedFund::Create()); },
    .linkedTxns = false,
    .getMultiple = false,
    .voidable = false,
    .entityOnDateQueries = false,
    // A second fund of one transaction is kept without a key.
    .loadKey = schema::MemberKey::TxnId,
    .cleanSends = schema::CleanSends::Nothing,
    .reReadLinks = false,
    // Funds are read, never added, committed, deleted or voided.
    .queryOnly = true,
};

// One bare request; a refused one leaves its status in Errors and neither
// loads nor writes. Sources are looked up only for members this call loaded:
// after a write into the database the members are an earlier fill's.
std::int32_t UndepositedFunds::GetAll(bool IncludeTxns, const std::string& sMDBPath) {
  const std::int32_t count = TxnCollection::GetAll(false, 0, 1, sMDBPath);
  if (IncludeTxns && sMDBPath.empty() && Errors()->Count() == 0) LoadSourceDetails();
  return count;
}

namespace {

// The IDs of one type, each once (two payment lines of one invoice are one
// invoice to look up).
void AddOnce(std::vector<std::string>& ids, const std::string& id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// Every fund of that transaction.
template <class Fn>
void ForFundsOf(const UndepositedFunds& funds, const std::string& txnId, Fn&& fn) {
  for (const auto& m : funds)
    if (m->TxnId() == txnId) fn(static_cast<UndepositedFund&>(*m));
}

}  // namespace

void UndepositedFunds::LoadSourceDetails() {
  std::vector<std::string> payments, receipts, invoices;
  for (const auto& m : *this) {
    const auto& f = static_cast<const UndepositedFund&>(*m);
    switch (f.TxnType()) {
      case qbTxnReceivePayment: AddOnce(payments, f.TxnId()); break;
      case qbTxnSalesReceipt: AddOnce(receipts, f.TxnId()); break;
      case qbTxnInvoice: AddOnce(invoices, f.TxnId()); break;
      // Credit memos, journal entries, liability adjustments and any type
      // this library has no source collection for keep what was read.
      default: break;
    }
  }
  if (!payments.empty()) {
    auto sources = ReceivePayments::Create();
    sources->GetMultiple(payments, false, {});
    for (const auto& s : *sources) {
      const auto& payment = static_cast<const ReceivePayment&>(*s);
      ForFundsOf(*this, payment.TxnId(), [&](UndepositedFund& f) {
        f.SetPaymentMethod(payment.PaymentMethod());
        f.SetRefNumber(payment.RefNumber());
      });
    }
  }
  if (!receipts.empty()) {
    auto sources = SalesReceipts::Create();
    sources->GetMultiple(receipts, false, {});
    for (const auto& s : *sources) {
      const auto& receipt = static_cast<const SalesReceipt&>(*s);
      ForFundsOf(*this, receipt.TxnId(), [&](UndepositedFund& f) {
        f.SetPaymentMethod(receipt.PaymentMethod());
        f.SetRefNumber(receipt.RefNumber());
      });
    }
  }
  if (!invoices.empty()) {
    auto sources = Invoices::Create();
    sources->GetMultiple(invoices, true, {});
    for (const auto& s : *sources) {
      auto& invoice = static_cast<Invoice&>(*s);
      ForFundsOf(*this, invoice.TxnId(), [&](UndepositedFund& f) {
        f.SetRefNumber(invoice.RefNumber());
        // The payment line's item names the method; a line whose item is
        // no payment item gives none.
        for (const auto& l : invoice.ItemLines()) {
          if (l->TxnLineID() != f.TxnLineId()) continue;
          if (auto item = std::dynamic_pointer_cast<ItemPayment>(static_cast<txnItemLine&>(*l).ItemObject()))
            f.SetPaymentMethod(item->PaymentMethod());
          break;
        }
      });
    }
  }
}

Variant UndepositedFunds::Invoke(std::string_view member, const platform::DispatchArgs& a) {
  using namespace namearg;
  if (platform::IEquals(member, "GetAll"))
    return Variant(GetAll(Bool(a, 0, "IncludeTxns", false), Text(a, 1, "sMDBPath")));
  return TxnCollection::Invoke(member, a);
}

PV_COMPANY_COLLECTION(UndepositedFunds)

}  // namespace Pavimo60
