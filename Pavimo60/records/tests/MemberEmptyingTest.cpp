// Every collection of the Company keeps or empties its members as its row of
// the emptying table says, through the simulated QuickBooks on a generated
// company: a whole-list query and a filtered one, each refused and each into
// the database, and the entity query of a transaction collection given an
// empty list; each case compares the members before and after, Count and
// Errors.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "Pavimo60/accounts/TaxCode.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/company/DataExtensionDefinitions.h"
#include "Pavimo60/dbwriter/tests/SyncDb.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/namelists/tests/ListTestSupport.h"
#include "Pavimo60/records/MemberEmptying.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Text.h"
#include "platform/testing/TestEnv.h"

namespace Pavimo60 {
namespace {

using platform::DispatchArgs;
using platform::Variant;
using schema::CollectionEmptying;
using schema::EmptyingRule;

constexpr int kRefused = 3250;

// One collection seen through what every kind of collection answers.
struct Held {
  std::shared_ptr<platform::Object> object;
  ListCollection* list = nullptr;
  TxnCollection* txn = nullptr;
  DataExtensionDefinitions* fields = nullptr;

  explicit Held(std::shared_ptr<platform::Object> o) : object(std::move(o)) {
    list = dynamic_cast<ListCollection*>(object.get());
    txn = dynamic_cast<TxnCollection*>(object.get());
    fields = dynamic_cast<DataExtensionDefinitions*>(object.get());
  }
  bool Known() const { return list || txn || fields; }
  // The rule the collection follows; none for the custom-field
  // definitions, which keep theirs in their own queries.
  const EmptyingRule* Rule() const { return list ? &list->Emptying() : txn ? &txn->Emptying() : nullptr; }
  std::int32_t Count() const { return list ? list->Count() : txn ? txn->Count() : fields->Count(); }
  pvErrors& Errors() const { return list ? *list->Errors() : txn ? *txn->Errors() : *fields->Errors(); }
  Variant Call(std::string_view member, DispatchArgs args = {}) const {
    return platform::CallByName(Variant(object), member, args);
  }
  // GetAll, by name as the loader calls it.
  void WholeList(const std::string& path = {}) const {
    if (path.empty()) Call("GetAll");
    else Call("GetAll", DispatchArgs({}, {{"sMDBPath", Variant(path)}}));
  }
  // A filtered query of the collection's kind.
  void Filtered(const std::string& path = {}) const {
    std::vector<platform::NamedArg> named;
    if (!path.empty()) named.push_back({"sMDBPath", Variant(path)});
    if (fields) {
      named.push_back({"OwnerId", Variant("0")});
      Call("GetByOwner", DispatchArgs({}, named));
    } else if (txn) {
      named.push_back({"FromDate", Variant(platform::OleDate::FromParts(2000, 1, 1))});
      named.push_back({"ToDate", Variant(platform::OleDate::FromParts(2100, 1, 1))});
      Call("GetByDateSpan", DispatchArgs({}, named));
    } else {
      named.push_back({"FromName", Variant("")});
      named.push_back({"ToName", Variant("zzzz")});
      Call("GetByNameRange", DispatchArgs({}, named));
    }
  }
};

class MemberEmptyingTest : public testing::GeneratedCompanyTest {
 protected:
  void SetUp() override {
    GeneratedCompanyTest::SetUp();
    // The generated company is a US one; the tax codes of other editions
    // are imported so their collection holds members too.
    QbSim::ImportResponse(path_, testing::Response("TaxCodeQueryRs",
                                                   "<TaxCodeRet><ListID>TC1</ListID><EditSequence>1</EditSequence>"
                                                   "<Name>G</Name><IsActive>true</IsActive></TaxCodeRet>"));
    db_ = (platform::testing::TestDir() / "sync.mdb").string();
    writertest::CreateSyncFile(db_);
    // The tax codes' table is one of the other editions' databases.
    taxCodesDb_ = (platform::testing::TestDir() / "ca.mdb").string();
    writertest::CreateSyncFile(taxCodesDb_, QbxmlTemplates::TemplateEdition::Canada);
    qb_->SetDatabaseMode(voDatabaseModeOverwrite);
  }
  int Scale() const override { return 40; }
  std::shared_ptr<platform::Object> CollectionOf(CollectionSlot slot) {
    // Tax codes belong to editions outside the US; the collection itself
    // queries on any.
    if (slot == CollectionSlot::TaxCodes) return TaxCodes::Create();
    return qb_->Company()->Collection(slot);
  }
  // Every answer of the next `requests` requests is refused.
  void Refuse(int requests) {
    std::vector<QbSim::Fault> plan;
    for (int i = 1; i <= requests; ++i) {
      QbSim::Fault f;
      f.atRequest = i;
      f.kind = QbSim::Fault::Kind::Status;
      f.statusCode = kRefused;
      plan.push_back(f);
    }
    QbSim::SetFaultPlan(path_, plan);
  }
  std::string db_, taxCodesDb_;
};

TEST_F(MemberEmptyingTest, EveryCollectionHasOneRowAndFindsIt) {
  std::set<CollectionSlot> seen;
  for (const auto& row : schema::CollectionEmptyings()) {
    SCOPED_TRACE(std::string(Company::PropertyName(row.collection)));
    EXPECT_TRUE(seen.insert(row.collection).second);
    EXPECT_EQ(&schema::EmptyingFor(row.collection), &row.rule);
    // Each collection finds its own row through its catalogue row (the tax
    // codes, of no row, through their profile).
    Held c(CollectionOf(row.collection));
    ASSERT_TRUE(c.Known());
    if (c.Rule()) {
      EXPECT_EQ(c.Rule(), &row.rule);
    }
  }
  EXPECT_EQ(seen.size(), std::size_t(CollectionSlot::Count_));
  // The rules that differ, pinned on one collection each.
  using S = CollectionSlot;
  auto rule = [](S slot) { return schema::EmptyingFor(slot); };
  EXPECT_FALSE(rule(S::Accounts).wholeListFirst);
  EXPECT_FALSE(rule(S::CustomFields).wholeListFirst);
  EXPECT_TRUE(rule(S::ShipMethods).wholeListFirst);
  EXPECT_TRUE(rule(S::Vendors).wholeListFirst);
  EXPECT_TRUE(rule(S::TaxCodes).wholeListFirst);
  EXPECT_TRUE(rule(S::Invoices).refusedLoadEmpties && rule(S::Invoices).namesFirst);
  EXPECT_TRUE(rule(S::BillPayments).refusedLoadEmpties && !rule(S::BillPayments).namesFirst);
  // A collection of no slot replaces its members only by a load.
  EXPECT_FALSE(rule(S::None).wholeListFirst || rule(S::None).namesFirst || rule(S::None).refusedLoadEmpties);
}

// The cases, each with the members the rule leaves of those held before.
struct Case {
  const char* name;
  bool refused;   // QuickBooks refuses every request the query sends
  bool badList;   // the query's own error (an empty list)
  std::function<void(const Held&, const std::string& db)> query;
  std::function<bool(const Held&)> applies;
  std::function<bool(const EmptyingRule&)> leavesNone;
};

TEST_F(MemberEmptyingTest, EachCollectionKeepsOrEmptiesItsMembersAsItsRuleSays) {
  auto any = [](const Held&) { return true; };
  const Case cases[] = {
      {"whole list refused", true, false, [](const Held& c, const std::string&) { c.WholeList(); }, any,
       [](const EmptyingRule& r) { return r.wholeListFirst || r.refusedLoadEmpties; }},
      {"whole list into the database", false, false,
       [](const Held& c, const std::string& db) { c.WholeList(db); }, any,
       [](const EmptyingRule& r) { return r.wholeListFirst; }},
      {"filtered refused", true, false, [](const Held& c, const std::string&) { c.Filtered(); }, any,
       [](const EmptyingRule& r) { return r.refusedLoadEmpties; }},
      {"filtered into the database", false, false, [](const Held& c, const std::string& db) { c.Filtered(db); },
       any, [](const EmptyingRule&) { return false; }},
      {"entity query with an empty list", false, true,
       [](const Held& c, const std::string&) {
         try {
           c.txn->GetByEntity({}, false);
         } catch (const platform::ComponentError& e) {
           // Where a bad list raises, it raises its own error.
           EXPECT_EQ(e.Number, err::kEmptyArray);
         }
       },
       [](const Held& c) { return c.txn != nullptr; }, [](const EmptyingRule& r) { return r.namesFirst; }},
  };
  for (const auto& row : schema::CollectionEmptyings()) {
    Held c(CollectionOf(row.collection));
    for (const auto& k : cases) {
      if (!k.applies(c)) continue;
      SCOPED_TRACE(std::string(Company::PropertyName(row.collection)) + ": " + k.name);
      QbSim::ClearFaultPlan(path_);
      c.WholeList();
      const std::int32_t before = c.Count();
      EXPECT_GT(before, 0);
      // Collections of two record kinds ask once per kind.
      if (k.refused) Refuse(4);
      k.query(c, row.collection == CollectionSlot::TaxCodes ? taxCodesDb_ : db_);
      QbSim::ClearFaultPlan(path_);
      EXPECT_EQ(c.Count(), k.leavesNone(row.rule) ? 0 : before);
      pvErrors& errors = c.Errors();
      if (k.refused) {
        ASSERT_GE(errors.Count(), 1);
        for (std::size_t i = 1; i <= std::size_t(errors.Count()); ++i)
          EXPECT_EQ(errors.Item(i)->Number(), kRefused);
      } else if (k.badList) {
        ASSERT_EQ(errors.Count(), 1);
        EXPECT_EQ(errors.Item(std::size_t(1))->Number(), err::kEmptyArray);
      } else {
        EXPECT_EQ(errors.Count(), 0);
      }
    }
  }
}

}  // namespace
}  // namespace Pavimo60
