// listdemo: two clients of the library against a company file (of the
// simulated QuickBooks).
//
//   listdemo COMPANY.qbw taxkit   adds two sales-tax items and a sales-tax
//                                 group of them, and an assembly of two
//                                 inventory parts; commits; reads them back
//                                 and prints the group's tax on 200.00
//   listdemo COMPANY.qbw prices   adds a fixed price level, a per-item level
//                                 and a currency, commits, reads them back
#include <cstdio>
#include <exception>
#include <string>

#include "Pavimo60/company/Company.h"
#include "Pavimo60/items/ItemAssembly.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemSalesTax.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "platform/qbxmlrp/sim/QbSim.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"

namespace platform {
void RegisterClasses(ClassFactory&);
}

namespace {

using namespace Pavimo60;
using platform::Currency;

// What QuickBooks or the checks refused, of a collection and its members.
template <class Collection>
int Report(Collection& c, const char* step) {
  std::fprintf(stderr, "listdemo: %s failed\n", step);
  for (const auto& e : *c.Errors()) std::fprintf(stderr, "  %s: %s\n", e->Field().c_str(), e->Description().c_str());
  for (const auto& m : c)
    for (const auto& e : *m->Errors())
      std::fprintf(stderr, "  %s %s: %s\n", m->Name().c_str(), e->Field().c_str(), e->Description().c_str());
  return 1;
}

// The company's inventory parts.
std::shared_ptr<Items> InventoryParts() {
  auto parts = Items::Create();
  parts->GetAll(qbItemInventory);
  return parts;
}

std::shared_ptr<ItemInventory> Part(const Items& parts, int position) {
  return std::dynamic_pointer_cast<ItemInventory>(parts.ItemAt(platform::Variant(position)));
}

int TaxAndKit(Company& co) {
  auto parts = InventoryParts();
  if (parts->Count() < 2) {
    std::fprintf(stderr, "listdemo: the company needs two inventory parts\n");
    return 1;
  }
  auto part = Part(*parts, 1);
  auto items = co.Items();
  items->AddSalesTax("Demo State Tax", "State", *Currency::Parse("8.25"));
  items->AddSalesTax("Demo County Tax", "County", *Currency::Parse("1.5"));
  auto group = items->AddSalesTaxGroup("Demo Combined Tax", "State and county");
  group->GroupLines().Add(1, "Demo State Tax");
  group->GroupLines().Add(1, "Demo County Tax");
  auto kit = items->AddAssembly("Demo Kit", part->IncomeAccount(), part->COGSAccount(), part->AssetAccount());
  kit->Components().Add(2, part->FullName());
  kit->Components().Add(1, Part(*parts, 2)->FullName());
  if (items->Commit() != 0) return Report(*items, "adding the tax items and the assembly");

  auto check = Items::Create();
  check->GetAll(0);
  auto heldGroup = std::dynamic_pointer_cast<ItemSalesTaxGroup>(check->ItemAt(platform::Variant(group->Name())));
  auto heldKit = std::dynamic_pointer_cast<ItemAssembly>(check->ItemAt(platform::Variant(kit->Name())));
  if (!heldGroup || !heldKit) return Report(*check, "reading them back");
  const Currency amount = Currency::FromInt(200);
  std::printf("%s: %zu members, rate %s, tax on %s: %s (by member %s)\n", heldGroup->Name().c_str(),
              heldGroup->GroupLines().Count(), heldGroup->TaxRate().ToText().c_str(), amount.ToFixed(2).c_str(),
              heldGroup->CalculateTax(amount).ToFixed(2).c_str(),
              heldGroup->CalculateTaxByMember(amount).ToFixed(2).c_str());
  std::printf("%s: %zu components\n", heldKit->Name().c_str(), heldKit->Components().Count());
  for (const auto& l : heldKit->Components()) {
    auto& line = static_cast<const itemGroupLine&>(*l);
    std::printf("  %g x %s\n", double(line.Quantity()), line.Item().c_str());
  }
  return 0;
}

int LevelsAndCurrency(Company& co) {
  auto parts = InventoryParts();
  auto levels = co.PriceLevels();
  levels->Add("Demo Wholesale", true, "FixedPercentage", -12.5);
  auto perItem = levels->Add("Demo Special", true, "PerItem");
  if (parts->Count() > 0) perItem->PriceLevelsPerItem().Add(Part(*parts, 1)->FullName(), 9.99, false);
  if (levels->Commit() != 0) return Report(*levels, "adding the price levels");
  auto currencies = co.CurrencyTypes();
  currencies->Add("Demo Crown");
  if (currencies->Commit() != 0) return Report(*currencies, "adding the currency");

  auto heldLevels = PriceLevels::Create();
  heldLevels->GetAll();
  for (const auto& m : *heldLevels) {
    auto level = std::static_pointer_cast<PriceLevel>(m);
    std::printf("price level %s: %s %s, %zu entries\n", level->Name().c_str(), level->PriceLevelType().c_str(),
                platform::DoubleToText(level->PriceLevelFixedPercentage()).c_str(),
                level->PriceLevelsPerItem().Count());
  }
  auto heldCurrencies = CurrencyTypes::Create();
  heldCurrencies->GetAll();
  for (const auto& c : *heldCurrencies) std::printf("currency %s (%s)\n", c->Name().c_str(), c->ListID().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: listdemo COMPANY.qbw taxkit|prices\n");
    return 2;
  }
  const std::string mode = argv[2];
  if (mode != "taxkit" && mode != "prices") {
    std::fprintf(stderr, "listdemo: unknown mode %s (taxkit or prices)\n", mode.c_str());
    return 2;
  }
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  QbSim::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
  try {
    auto qb = QBConnection::Create();
    qb->Connect("", "listdemo", qbEnumFileOpenMode::DontCare, argv[1]);
    SessionState::Current().ErrorMode = false;
    auto co = SessionState::Current().Company;
    int rc = mode == "taxkit" ? TaxAndKit(*co) : LevelsAndCurrency(*co);
    qb->CloseConnection();
    return rc;
  } catch (const platform::ComponentError& e) {
    std::fprintf(stderr, "listdemo: %s (%d)\n", e.Description.c_str(), e.Number);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "listdemo: %s\n", e.what());
  }
  return 1;
}
