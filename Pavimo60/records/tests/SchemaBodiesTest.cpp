// Every field a client can set must reach QuickBooks: a settable field (one
// with a public setter) that neither the Add nor the Mod body of its schema
// writes would be taken and silently never sent. The walk covers the record
// type of every catalogue row with a collection, and the parts (addresses,
// lines, group lines) their schemas hold. Nothing is excused here: a write
// hook names the field it sends, and a field a type keeps without ever
// sending it is marked so in that type's schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <span>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/checks/CreditCardCharge.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/items/PricedItem.h"
#include "Pavimo60/namelists/ActiveListObject.h"
#include "Pavimo60/namelists/ListCollection.h"
#include "Pavimo60/names/NameEntity.h"
#include "Pavimo60/records/Record.h"
#include "Pavimo60/records/RecordLines.h"
#include "Pavimo60/records/RecordSchema.h"
#include "Pavimo60/records/TxnCollection.h"
#include "Pavimo60/records/tests/CatalogueRecords.h"
#include "Pavimo60/records/tests/TxnTestSupport.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/xmlBldr.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {
namespace {

using namespace schema;
using testing::RecordsOfTheCatalogue;

// The classes whose own fields stand in a table that the types below them
// share (the types' schemas name some of them in their read lists and
// bodies, not all): a settable field of theirs is walked with the type.
// Every settable field a schema names must lie in one of these tables or in
// a schema's own, so a shared table that a schema draws on is not missed.
const std::span<const Field> kSharedTables[] = {
    {CardTransaction::kFields, CardTransaction::F_Count_}, {PricedItem::kFields, PricedItem::F_Count_},
    {NameEntity::kFields, NameEntity::F_Count_},           {ItemBase::kFields, ItemBase::F_Count_},
    {ActiveListObject::kFields, ActiveListObject::F_Count_},
};

bool Listed(std::span<const Field* const> list, const Field* f) {
  return std::find(list.begin(), list.end(), f) != list.end();
}

// Whether `body` writes `f`: an entry names it (a write hook names the
// field it sends), or an aggregate of the record's own fields holds it.
bool Writes(std::span<const Element> body, const Field* f) {
  for (const Element& e : body) {
    if (e.field == f || e.alsoSends == f) return true;
    if (e.group && Writes(e.group->body.elements, f)) return true;
  }
  return false;
}

// Every field `body` names, its groups' too.
void Named(std::span<const Element> body, std::vector<const Field*>& out) {
  for (const Element& e : body) {
    out.push_back(e.field);
    out.push_back(e.alsoSends);
    if (e.group) Named(e.group->body.elements, out);
  }
}

struct Walk {
  std::set<const RecordSchema*> seen;
  std::vector<std::string> unsent;    // "Class.Field": settable, in no body, not marked
  std::vector<std::string> stale;     // "Class.Field": marked never sent, yet a body sends it
  std::vector<std::string> stranger;  // "Class.Field": settable, named, in no table walked

  // `s` is the schema `record` is walked by (its own, or a changed copy).
  void Visit(const RecordSchema& s, Record& record) {
    if (!seen.insert(&s).second) return;
    // A type QuickBooks takes no Add or Mod of is only read.
    if (s.add.elements.empty() && s.mod.elements.empty()) return;
    std::vector<const Field*> fields;
    auto add = [&](const Field* f) {
      if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
    };
    for (const Field& f : s.fields) add(&f);
    for (const Field* f : s.read) add(f);
    for (std::span<const Field> t : kSharedTables)
      if (t.front().belongs(record))
        for (const Field& f : t) add(&f);
    auto name = [&](const Field* f) { return std::string(s.className) + "." + f->name; };
    std::vector<const Field*> named(s.unsent.begin(), s.unsent.end());
    Named(s.add.elements, named);
    Named(s.mod.elements, named);
    for (const Rule& r : s.rules) named.push_back(r.field);
    for (const Field* f : named)
      if (f && f->setter != Setter::None && std::find(fields.begin(), fields.end(), f) == fields.end())
        stranger.push_back(name(f));
    for (const Field* f : fields) {
      const bool sent = Writes(s.add.elements, f) || Writes(s.mod.elements, f);
      if (Listed(s.unsent, f)) {
        if (sent) stale.push_back(name(f));
        continue;  // a part never sent is not walked either
      }
      if (f->kind == Kind::Aggregate && f->part) {
        if (Record* part = f->part(record)) Visit(part->Schema(), *part);
      }
      if (f->kind == Kind::Lines && f->lines) {
        if (RecordLines* lines = f->lines(record)) {
          const LinesSpec& spec = lines->Spec();
          for (const RecordSchema* ls : {spec.line, spec.group})
            if (ls && ls->make) {
              auto line = ls->make();
              Visit(*ls, *line);
            }
        }
      }
      if (f->setter != Setter::None && !sent) unsent.push_back(name(f));
    }
  }
};

std::shared_ptr<Record> RecordNamed(const std::vector<std::shared_ptr<Record>>& records, std::string_view name) {
  for (const auto& r : records)
    if (r->Schema().className == name) return r;
  return nullptr;
}

TEST(SchemaBodies, EverySettableFieldIsWrittenByItsAddOrModBody) {
  EnsureLibraryStarted();
  auto records = RecordsOfTheCatalogue();
  ASSERT_FALSE(records.empty());
  Walk walk;
  for (const auto& r : records) walk.Visit(r->Schema(), *r);
  EXPECT_EQ(walk.unsent, std::vector<std::string>{});
  EXPECT_EQ(walk.stale, std::vector<std::string>{});
  EXPECT_EQ(walk.stranger, std::vector<std::string>{});
  // Transactions and lists both walked: an invoice's lines and an address
  // among them, the fields a card transaction shares, a payroll group.
  std::set<std::string> names;
  for (const RecordSchema* s : walk.seen) names.insert(s->className);
  for (const char* n : {"Invoice", "txnItemLine", "ShipMethod", "Customer", "Address", "CreditCardCredit",
                        "empAccruedTime"})
    EXPECT_TRUE(names.count(n)) << n;
}

// The walk is only worth its silence if it speaks: a field dropped from a
// type's bodies (a plain one, and one of an aggregate group) is reported.
TEST(SchemaBodies, AFieldDroppedFromTheBodiesIsReported) {
  EnsureLibraryStarted();
  auto records = RecordsOfTheCatalogue();
  struct Case {
    const char* type;
    const char* field;
  };
  for (const Case& c : {Case{"Vendor", "CompanyName"}, Case{"Bill", "DueDate"}, Case{"Employee", "PayFrequency"}}) {
    SCOPED_TRACE(c.type);
    auto record = RecordNamed(records, c.type);
    ASSERT_TRUE(record);
    const RecordSchema& real = record->Schema();
    // The bodies without the field: each entry naming it, in a group too.
    // A deque, so a body filled while a group's is made stays where it is.
    std::deque<std::vector<Element>> kept;
    std::vector<std::unique_ptr<ElementGroup>> groups;
    auto without = [&](std::span<const Element> body, auto& self) -> std::span<const Element> {
      auto& out = kept.emplace_back();
      for (Element e : body) {
        if (e.field && std::string_view(e.field->name) == c.field) continue;
        if (e.group) {
          auto g = std::make_unique<ElementGroup>(*e.group);
          g->body.elements = self(e.group->body.elements, self);
          e.group = groups.emplace_back(std::move(g)).get();
        }
        out.push_back(e);
      }
      return out;
    };
    RecordSchema changed = real;
    changed.add.elements = without(real.add.elements, without);
    changed.mod.elements = without(real.mod.elements, without);
    Walk walk;
    walk.Visit(changed, *record);
    EXPECT_EQ(walk.unsent, std::vector<std::string>{std::string(c.type) + "." + c.field});
    Walk unchanged;
    unchanged.Visit(real, *record);
    EXPECT_EQ(unchanged.unsent, std::vector<std::string>{});
  }
}

// A write hook that names a field sends that field's value: the shared
// hooks of the exchange rate (a company in several currencies, from qbXML
// 8.0) and of the tax-included flag at the end of a body (UK editions),
// through the Add body of every type that has them.
TEST(SchemaBodies, TheSharedHooksSendTheFieldTheyName) {
  using platform::Currency;
  using platform::Variant;
  EnsureLibraryStarted();
  auto company = Company::Create();
  pugi::xml_document prefs;
  prefs.load_string(
      "<PreferencesRet><MultiCurrencyPreferences><IsMultiCurrencyOn>true</IsMultiCurrencyOn>"
      "</MultiCurrencyPreferences></PreferencesRet>");
  company->Preferences()->LoadFromDom(prefs.document_element());
  auto held = SessionState::Current().Company;
  SessionState::Current().Company = company;
  struct Case {
    const char* field;
    testing::Session session;
    Variant value;
    const char* sent;
    std::vector<const char*> among;  // some of the types that must be met
  };
  const Case cases[] = {
      {"ExchangeRate", {Currency::FromInt(8)}, Variant(1.25f), "<ExchangeRate>1.250000</ExchangeRate>",
       {"Invoice", "Estimate", "Bill", "ItemReceipt", "ReceivePayment", "BillPayment", "CreditCardCredit"}},
      {"AmountIncludesVAT", {Currency::FromInt(5), true, true, "UK"}, Variant(true),
       "<AmountIncludesVAT>1</AmountIncludesVAT>",
       {"Invoice", "SalesReceipt", "Bill", "PurchaseOrder", "VendorCredit", "Check", "CreditCardCharge"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    testing::Use(c.session);
    std::set<std::string> met;
    for (const auto& r : RecordsOfTheCatalogue()) {
      const RecordSchema& s = r->Schema();
      auto hook = std::find_if(s.add.elements.begin(), s.add.elements.end(), [&](const Element& e) {
        return e.write && e.field && std::string_view(e.field->name) == c.field;
      });
      if (hook == s.add.elements.end()) continue;
      met.insert(s.className);
      hook->field->set(*r, c.value);
      r->MarkSet(*hook->field);
      auto b = xmlBldr::Create();
      try {
        WriteBody(*r, s.add, *b);
      } catch (const platform::ComponentError& e) {
        ADD_FAILURE() << s.className << " raises " << e.Description;
        continue;
      }
      EXPECT_TRUE(testing::Has(b->GetXML().ToString(), c.sent)) << s.className << ": " << b->GetXML().ToString();
    }
    for (const char* type : c.among) EXPECT_TRUE(met.count(type)) << type;
  }
  testing::Use({Currency::FromInt(13)});
  SessionState::Current().Company = held;
}

}  // namespace
}  // namespace Pavimo60
