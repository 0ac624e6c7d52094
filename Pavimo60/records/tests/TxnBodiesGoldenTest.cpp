// The request texts of every transaction type, pinned by a golden file: the
// Add, Mod and Ret bodies of a new document and of one with every field set
// (a line in each line collection, every address filled), on the sessions
// whose version and edition gate elements, and the request, table and object
// type each collection queries. A type moved onto shared field groups or
// element segments must write byte for byte what it wrote before.
//
// KELVARO_UPDATE_GOLDEN=1 rewrites the file from what the types write now.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"
#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"
#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"
#include "Pavimo60/checks/Check.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/deposits_and_journal_entries/UndepositedFund.h"
#include "Pavimo60/orders/Estimate.h"
#include "Pavimo60/orders/SalesOrder.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/payments/SalesTaxPaymentCheck.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/purchases/ItemReceipt.h"
#include "Pavimo60/purchases/PurchaseOrder.h"
#include "Pavimo60/purchases/VendorCredit.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/sales/CreditMemo.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/sales/SalesReceipt.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/testing/Golden.h"

namespace Pavimo60 {
namespace {

using namespace schema;
using platform::Currency;
using platform::Variant;

// A value of the field's kind that every body writes as it stands.
Variant Sample(const Field& f) {
  switch (f.kind) {
    case Kind::Bool: return Variant(true);
    case Kind::Int16:
    case Kind::Int32: return Variant(std::int32_t(7));
    case Kind::Currency: return Variant(Currency::FromInt(12));
    case Kind::Price: return Variant(3.25);
    case Kind::Single: return Variant(1.5f);
    case Kind::Date:
    case Kind::DateTime: return Variant(platform::OleDate::FromParts(2026, 3, 4));
    case Kind::Enum: return Variant(std::int32_t(1));
    default: return Variant(std::string(f.name));
  }
}

void Fill(Record& r, bool withLines = true);

// The lines of a document get one filled line; a line's own lines (a group's
// members) stay empty. A line's item stays empty: the body of a line naming
// one asks the company's item list for its kind.
void FillField(Record& r, const Field& f, bool withLines) {
  if (dynamic_cast<LineRecord*>(&r) && std::string_view(f.name) == "Item") return;
  switch (f.kind) {
    case Kind::Aggregate: Fill(*f.part(r), false); break;
    case Kind::Lines:
      if (RecordLines* lines = f.lines(r); lines && withLines) Fill(*lines->Add(false), false);
      break;
    default: f.set(r, Sample(f));
  }
  r.MarkSet(f);
}

void Fill(Record& r, bool withLines) {
  for (const Field* f : r.Schema().read)
    if (f->kind != Kind::Lines) FillField(r, *f, withLines);
  for (const Field& f : r.Schema().fields) FillField(r, f, withLines);
}

void FillLines(TxnRecord& t) {
  for (int slot = 0; slot < 2; ++slot)
    if (RecordLines* lines = t.LinesSlot(slot); lines && lines->Count() == 0) Fill(*lines->Add(false), false);
}

std::string Written(const Record& r, const ElementList& body) {
  auto b = xmlBldr::Create();
  std::string out;
  try {
    b->OpenAggregateOnly("Body");
    WriteBody(r, body, *b);
    b->EndAggregate("Body");
    out = b->GetXML().ToString();
  } catch (const platform::ComponentError& e) {
    out = "raises " + std::to_string(e.Number) + " " + e.Description;
  }
  return out;
}

struct Edition {
  const char* name;
  double version;
  bool nonUS, uk, australian;
  const char* country;
};
const Edition kEditions[] = {
    {"US 2.0", 2.0, false, false, false, "US"},  {"US 3.0", 3.0, false, false, false, "US"},
    {"US 5.0", 5.0, false, false, false, "US"},  {"US 6.0", 6.0, false, false, false, "US"},
    {"US 7.0", 7.0, false, false, false, "US"},  {"US 13.0", 13.0, false, false, false, "US"},
    {"CA 6.0", 6.0, true, false, false, "CA"},   {"UK 13.0", 13.0, true, true, false, "UK"},
    {"AU 13.0", 13.0, true, false, true, "AU"},
};

void Use(const Edition& e) {
  auto& st = SessionState::Current();
  st.SessionQBXMLVersionNumber = Currency::FromDouble(e.version);
  st.IsNonUSEdition = e.nonUS;
  st.IsUKEdition = e.uk;
  st.IsAustralianEdition = e.australian;
  st.Country = e.country;
}

const TxnProfile* const kProfiles[] = {
    &Invoices::kProfile,         &CreditMemos::kProfile,          &SalesReceipts::kProfile,
    &Estimates::kProfile,        &SalesOrders::kProfile,          &PurchaseOrders::kProfile,
    &Bills::kProfile,            &VendorCredits::kProfile,        &ItemReceipts::kProfile,
    &Checks::kProfile,           &CreditCardCharges::kProfile,    &CreditCardCredits::kProfile,
    &BillPayments::kProfile,     &ReceivePayments::kProfile,      &SalesTaxPaymentChecks::kProfile,
    &Deposits::kProfile,         &JournalEntries::kProfile,       &UndepositedFunds::kProfile,
    &AssemblyBuilds::kProfile,   &InventoryAdjustments::kProfile, &TimeTrackings::kProfile,
    &StatementCharges::kProfile,
};

std::string Bodies() {
  // New documents are dated today: the bodies were pinned on this day.
  platform::Clock::Set(std::chrono::system_clock::from_time_t(1797508800));  // 2026-12-17 12:00 UTC
  std::ostringstream out;
  for (const TxnProfile* p : kProfiles) {
    const TxnTarget target = TargetOf(*p);
    out << "== " << p->className << " " << target.request << " " << target.table << " " << int(target.objectType)
        << "\n";
    for (const Edition& e : kEditions) {
      Use(e);
      auto fresh = p->newMember();
      auto full = p->newMember();
      Fill(*full);
      FillLines(*full);
      for (auto [what, doc] : {std::pair{"new", fresh.get()}, std::pair{"full", full.get()}}) {
        const RecordSchema& s = doc->Schema();
        out << "-- " << s.className << " " << e.name << " " << what << "\n";
        out << "add " << Written(*doc, s.add) << "\n";
        out << "mod " << Written(*doc, s.mod) << "\n";
        out << "ret " << Written(*doc, s.ret) << "\n";
      }
    }
  }
  testing::Use({Currency::FromInt(13)});
  return out.str();
}

TEST(TxnBodiesGolden, EveryTypeWritesItsBodiesAsPinned) {
  std::string text = Bodies();
  std::string path = std::string(PAVIMO60_GOLDEN_DIR) + "/txn-bodies.txt";
  std::string golden = platform::testing::GoldenText(path, text);
  ASSERT_FALSE(golden.empty()) << path;
  // The first line that differs, with the section it stands in.
  auto lines = [](const std::string& t) {
    std::vector<std::string> v;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  };
  auto now = lines(text), pinned = lines(golden);
  std::string section;
  for (std::size_t i = 0; i < now.size() && i < pinned.size(); ++i) {
    if (now[i].rfind("--", 0) == 0 || now[i].rfind("==", 0) == 0) section = now[i];
    ASSERT_EQ(now[i], pinned[i]) << "line " << i + 1 << " in " << section;
  }
  EXPECT_EQ(text, golden);
}

}  // namespace
}  // namespace Pavimo60
