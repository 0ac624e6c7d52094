// What a record's save commits of its values, type by type: on a record read
// from a generated company, a custom field of its own, one of a line (where
// the type has lines with values) and an application field are set, the
// save of its values runs, and the requests the simulated QuickBooks got say
// which of the three went out.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensions.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/ListObject.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/TxnRecord.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/enums/modQBObjLib.h"

namespace Pavimo60 {
namespace {

using platform::Variant;

constexpr const char* kGuid = "{6F1A2B3C-0000-4D5E-8F90-ABCDEF012345}";

// What the save sends: every value (its own custom fields, its lines' and
// the application's), or the application's fields alone.
enum class Commits { Every, AppOnly };

struct SaveCase {
  const char* name;
  CollectionSlot slot;
  // The member's object type in a collection of several kinds (items); 0:
  // the collection's first member.
  std::int32_t objectType;
  Commits commits;
  // A commit through its collection saves the values (else it sends none
  // of them, not even the application's).
  bool commitSaves;
};

constexpr SaveCase kTxnCases[] = {
    {"Invoice", CollectionSlot::Invoices, 0, Commits::Every, true},
    {"Estimate", CollectionSlot::Estimates, 0, Commits::Every, true},
    {"SalesOrder", CollectionSlot::SalesOrders, 0, Commits::Every, true},
    {"TimeTracking", CollectionSlot::TimeTrackings, 0, Commits::Every, false},
    {"AssemblyBuild", CollectionSlot::AssemblyBuilds, 0, Commits::Every, false},
    {"CreditMemo", CollectionSlot::CreditMemos, 0, Commits::AppOnly, true},
    {"SalesReceipt", CollectionSlot::SalesReceipts, 0, Commits::AppOnly, true},
    {"Bill", CollectionSlot::Bills, 0, Commits::AppOnly, true},
    {"VendorCredit", CollectionSlot::VendorCredits, 0, Commits::AppOnly, true},
    {"PurchaseOrder", CollectionSlot::PurchaseOrders, 0, Commits::Every, true},
    {"ItemReceipt", CollectionSlot::ItemReceipts, 0, Commits::AppOnly, true},
    {"Check", CollectionSlot::Checks, 0, Commits::AppOnly, true},
    {"CreditCardCharge", CollectionSlot::CreditCardCharges, 0, Commits::AppOnly, true},
    {"CreditCardCredit", CollectionSlot::CreditCardCredits, 0, Commits::AppOnly, true},
    {"InventoryAdjustment", CollectionSlot::InventoryAdjustments, 0, Commits::AppOnly, false},
    {"StatementCharge", CollectionSlot::StatementCharges, 0, Commits::AppOnly, false},
    {"ReceivePayment", CollectionSlot::ReceivePayments, 0, Commits::AppOnly, true},
    {"BillPayment", CollectionSlot::BillPayments, 0, Commits::AppOnly, false},
    {"Deposit", CollectionSlot::Deposits, 0, Commits::AppOnly, true},
    {"JournalEntry", CollectionSlot::JournalEntries, 0, Commits::AppOnly, true},
    {"SalesTaxPaymentCheck", CollectionSlot::SalesTaxPaymentChecks, 0, Commits::AppOnly, true},
    {"ReceivePaymentToDeposit", CollectionSlot::UndepositedFunds, 0, Commits::Every, true},
};

constexpr SaveCase kListCases[] = {
    {"Customer", CollectionSlot::Customers, 0, Commits::Every, true},
    {"Vendor", CollectionSlot::Vendors, 0, Commits::Every, true},
    {"Employee", CollectionSlot::Employees, 0, Commits::Every, true},
    {"OtherName", CollectionSlot::OtherNames, 0, Commits::Every, true},
    {"Account", CollectionSlot::Accounts, 0, Commits::Every, true},
    {"ItemService", CollectionSlot::Items, voObjectTypeItemService, Commits::Every, true},
    {"ItemInventory", CollectionSlot::Items, voObjectTypeItemInventory, Commits::Every, true},
    {"ItemNonInventory", CollectionSlot::Items, voObjectTypeItemNonInventory, Commits::Every, true},
    {"ItemOtherCharge", CollectionSlot::Items, voObjectTypeItemOtherCharge, Commits::Every, true},
    {"ItemGroup", CollectionSlot::Items, voObjectTypeItemGroup, Commits::Every, true},
    {"ItemDiscount", CollectionSlot::Items, voObjectTypeItemDiscount, Commits::Every, true},
    {"ItemInventoryAssembly", CollectionSlot::Items, voObjectTypeItemAssembly, Commits::Every, true},
    {"ItemFixedAsset", CollectionSlot::Items, voObjectTypeItemFixedAssset, Commits::Every, true},
    {"ItemPayment", CollectionSlot::Items, voObjectTypeItemPayment, Commits::AppOnly, true},
    {"ItemSubtotal", CollectionSlot::Items, voObjectTypeItemSubtotal, Commits::AppOnly, true},
    {"ItemSalesTax", CollectionSlot::Items, voObjectTypeItemSalesTax, Commits::AppOnly, true},
    {"ItemSalesTaxGroup", CollectionSlot::Items, voObjectTypeItemSalesTaxGroup, Commits::AppOnly, true},
};

class DataExtensionSaveTest : public testing::GeneratedCompanyTest {
 protected:
  int Scale() const override { return 40; }
  void SetUp() override {
    GeneratedCompanyTest::SetUp();
    // A custom field of the records, one of their lines and an application
    // field, each assigned to every owner type of the cases.
    std::set<CollectionSlot> slots;
    for (const auto& c : kTxnCases) slots.insert(c.slot);
    for (const auto& c : kListCases) slots.insert(c.slot);
    std::string assigned;
    std::set<std::int32_t> types;
    for (const auto& row : RecordTypes())
      if (slots.count(row.collection) && !row.Has(kIndexTable) && types.insert(row.objectType).second)
        assigned +=
            "<AssignToObject>" + modQBObjLib::EnumToText(row.objectType, voeObjectType) + "</AssignToObject>";
    std::string defs;
    for (auto [owner, name] : {std::pair{"0", "Colour"}, {"0", "Shade"}, {kGuid, "Score"}})
      defs += std::string("<DataExtDefRet><ListID>DEF-") + name + "</ListID><OwnerID>" + owner +
              "</OwnerID><DataExtName>" + name + "</DataExtName><DataExtType>STR255TYPE</DataExtType>" +
              assigned + "</DataExtDefRet>";
    QbSim::ImportResponse(path_, testing::Response("DataExtDefQueryRs", defs));
    qb_->RegisterDataExtensionsGUID(kGuid);
    company_ = SessionState::Current().Company;
    ASSERT_TRUE(company_);
  }

  // Sets the three values on `owner` (and `line`, when given), saves them
  // with `id` (or by `save`, when given, saving nothing where the case's
  // commit does not) and checks which went out.
  void SaveAndCheck(const SaveCase& c, DataExtensionsOwner& owner, DataExtensionsOwner* line,
                    const std::string& id, const std::function<void()>& save = nullptr) {
    owner.CustomFieldValues()->Value(Variant("Colour"))->SetValue(Variant("Red"));
    if (line) line->CustomFieldValues()->Value(Variant("Shade"))->SetValue(Variant("Dark"));
    owner.AppFieldValues()->Value(Variant("Score"))->SetValue(Variant("High"));
    const std::string sent =
        testing::SentBy(*qb_, save ? save : std::function<void()>([&] { owner.SaveDataExtensions(id); }));
    auto went = [&](const char* name) {
      return sent.find(std::string("<DataExtName>") + name + "</DataExtName>") != std::string::npos;
    };
    if (save && !c.commitSaves) {
      EXPECT_EQ(sent.find("<DataExtName>"), std::string::npos) << sent;
      return;
    }
    const bool every = c.commits == Commits::Every;
    EXPECT_TRUE(went("Score")) << sent;
    EXPECT_EQ(went("Colour"), every) << sent;
    if (line) {
      EXPECT_EQ(went("Shade"), every) << sent;
    }
    if (!every) return;
    // Its own values name it; a line's name the line as well.
    EXPECT_NE(sent.find(id), std::string::npos) << sent;
    if (line) {
      EXPECT_NE(sent.find("<TxnLineID>"), std::string::npos) << sent;
    }
  }

};

// The first line of `record` that carries values; none when no line does.
DataExtensionsOwner* FirstLineOwner(TxnRecord& record) {
  for (int slot = 0; slot < 2; ++slot)
    if (auto* lines = record.LinesSlot(slot))
      for (const auto& l : *lines)
        if (auto* owner = dynamic_cast<DataExtensionsOwner*>(l.get())) return owner;
  return nullptr;
}

// A record of the case's collection, one with a line that carries values
// where one has.
std::shared_ptr<TxnRecord> RecordWithLineValues(TxnCollection& records) {
  for (std::int32_t i = 1; i <= records.Count(); ++i)
    if (FirstLineOwner(*records.Member(Variant(i)))) return records.Member(Variant(i));
  return records.Member(Variant(1));
}

TEST_F(DataExtensionSaveTest, EachTransactionTypeCommitsWhatItsTypeSays) {
  // Every transaction type the company has a collection of is a case.
  std::set<CollectionSlot> covered;
  for (const auto& c : kTxnCases) covered.insert(c.slot);
  for (const auto& row : RecordTypes()) {
    if (row.kind == RecordKind::Txn && row.collection != CollectionSlot::None &&
        std::dynamic_pointer_cast<TxnCollection>(Company::NewCollection(row.collection))) {
      EXPECT_TRUE(covered.count(row.collection)) << row.name;
    }
  }

  for (const auto& c : kTxnCases) {
    SCOPED_TRACE(c.name);
    auto records = std::dynamic_pointer_cast<TxnCollection>(Company::NewCollection(c.slot));
    ASSERT_TRUE(records);
    ASSERT_GT(records->GetAll(true), 0);
    auto record = RecordWithLineValues(*records);
    SaveAndCheck(c, *record, FirstLineOwner(*record), record->TxnId());
  }
}

// A commit of an unchanged member through its collection saves its values
// as the member's own save does, except for the types whose commit leaves
// them alone.
TEST_F(DataExtensionSaveTest, EachTransactionCollectionsCommitSavesWhatItsTypeSays) {
  for (const auto& c : kTxnCases) {
    SCOPED_TRACE(c.name);
    auto records = std::dynamic_pointer_cast<TxnCollection>(company_->Collection(c.slot));
    ASSERT_TRUE(records);
    if (records->Profile().queryOnly) continue;  // no commit at all
    ASSERT_GT(records->GetAll(true), 0);
    auto record = RecordWithLineValues(*records);
    SaveAndCheck(c, *record, FirstLineOwner(*record), record->TxnId(), [&] { records->Commit(record); });
    EXPECT_EQ(records->Errors()->Count(), 0);
  }
}

TEST_F(DataExtensionSaveTest, EachListTypeCommitsWhatItsTypeSays) {
  for (const auto& c : kListCases) {
    SCOPED_TRACE(c.name);
    auto entries = std::dynamic_pointer_cast<ListCollection>(company_->Collection(c.slot));
    ASSERT_TRUE(entries);
    entries->GetAll();
    std::shared_ptr<ListObject> entry;
    for (std::int32_t i = 1; i <= entries->Count() && !entry; ++i) {
      auto m = entries->Member(Variant(i));
      if (!c.objectType || m->ObjectType() == c.objectType) entry = m;
    }
    ASSERT_TRUE(entry);
    auto* owner = dynamic_cast<DataExtensionsOwner*>(entry.get());
    ASSERT_TRUE(owner);
    SaveAndCheck(c, *owner, nullptr, entry->ListID());
  }
}

}  // namespace
}  // namespace Pavimo60
