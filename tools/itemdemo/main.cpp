// itemdemo: the item collection as a client uses it. Against a company file
// (of the simulated QuickBooks), it adds a service item with a sales and a
// purchase side under a parent service (made first when the file has none),
// commits, changes the item's sales price and commits again, and prints what
// QuickBooks then holds.
//
//   itemdemo COMPANY.qbw [NAME]
#include <cstdio>
#include <exception>
#include <string>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/items/ItemService.h"
#include "Pavimo60/items/Items.h"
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

// The first account of a type, by its full name.
std::string FirstAccount(Accounts& accounts, qbEnumAccountType type) {
  accounts.GetByAccountType(type);
  for (const auto& a : accounts) return a->FullName();
  return {};
}

// What QuickBooks answered, when it refused something.
int Report(Items& items, const std::shared_ptr<ItemService>& item, const char* step) {
  std::fprintf(stderr, "itemdemo: %s failed\n", step);
  for (const auto& e : *items.Errors()) std::fprintf(stderr, "  %s: %s\n", e->Field().c_str(), e->Description().c_str());
  if (item)
    for (const auto& e : *item->Errors()) std::fprintf(stderr, "  %s: %s\n", e->Field().c_str(), e->Description().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: itemdemo COMPANY.qbw [NAME]\n");
    return 2;
  }
  const std::string company = argv[1];
  const std::string name = argc > 2 ? argv[2] : "Demo Service";
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  QbSim::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
  try {
    auto qb = QBConnection::Create();
    qb->Connect("", "itemdemo", qbEnumFileOpenMode::DontCare, company);
    SessionState::Current().ErrorMode = false;
    auto co = SessionState::Current().Company;
    auto accounts = Accounts::Create();
    const std::string income = FirstAccount(*accounts, qbIncome);
    const std::string expense = FirstAccount(*accounts, qbExpense);
    if (income.empty() || expense.empty()) {
      std::fprintf(stderr, "itemdemo: the company needs an income and an expense account\n");
      return 1;
    }
    auto items = co->Items();
    const std::string parent = "Demo Services";
    if (!items->GetByFullName(parent, {})) {
      auto p = items->AddServiceWithSalesOrPurchase(parent, "", "Services of the demo", 0, income);
      if (items->Commit(p) != 0) return Report(*items, p, "adding the parent");
    }
    auto item = items->AddServiceWithSalesAndPurchase(name, parent, "", expense, income, 40.125, "Bought in", 75.5,
                                                      "Sold out", "");
    if (items->Commit(item) != 0) return Report(*items, item, "adding the item");
    std::printf("added %s (%s), sales price %.5f\n", item->FullName().c_str(), item->ListID().c_str(),
                item->SalesCost());
    item->SalesAndPurchase()->SetSalesPrice(80.25);
    if (items->Commit(item) != 0) return Report(*items, item, "changing the sales price");
    auto check = Items::Create();
    auto held = check->GetByListID(item->ListID(), {});
    auto service = std::dynamic_pointer_cast<ItemService>(held);
    if (!service) return Report(*check, nullptr, "reading the item back");
    std::printf("QuickBooks holds %s, sales price %.5f, edit sequence %s\n", service->FullName().c_str(),
                service->SalesCost(), service->EditSequence().c_str());
    qb->CloseConnection();
  } catch (const platform::ComponentError& e) {
    std::fprintf(stderr, "itemdemo: %s (%d)\n", e.Description.c_str(), e.Number);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "itemdemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
