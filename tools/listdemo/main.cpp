// listdemo: clients of the library against a company file (of the
// simulated QuickBooks), one per subcommand.
//
//   listdemo COMPANY.qbw taxkit   adds two sales-tax items and a sales-tax
//                                 group of them, and an assembly of two
//                                 inventory parts; commits; reads them back
//                                 and prints the group's tax on 200.00
//   listdemo COMPANY.qbw prices   adds a fixed price level, a per-item level
//                                 and a currency, commits, reads them back
//   listdemo COMPANY.qbw item [NAME]
//                                 adds a service item with a sales and a
//                                 purchase side under a parent service (made
//                                 first when the file has none), commits,
//                                 changes its sales price, commits again and
//                                 prints what QuickBooks then holds
//   listdemo COMPANY.qbw customer [NAME]
//                                 adds a customer with a credit card and a
//                                 job under it, commits, reads both back by a
//                                 fresh query and prints them (the card
//                                 masked to its last four digits)
//   listdemo COMPANY.qbw check [PAYEE]
//                                 adds a check on the bank account Checking
//                                 to PAYEE (the first active vendor when
//                                 none is given) with an expense line and an
//                                 item line, through the global object's
//                                 checks; commits; reads it back by a fresh
//                                 query and prints its amount in words
//   listdemo COMPANY.qbw timecharges
//                                 adds a time entry of the first employee
//                                 for the first customer, a statement
//                                 charge to that customer, an inventory
//                                 adjustment of the first inventory part and
//                                 a build of the first assembly, through the
//                                 Company's collections; commits each and
//                                 prints what QuickBooks answered
//   listdemo COMPANY.qbw payments
//                                 receives a payment of 25.00 on the first
//                                 open invoice and pays two open bills of the
//                                 first vendor (added first when it has fewer),
//                                 one by check from Checking and one by the
//                                 credit card account, both posted from the
//                                 vendor, through the global object's
//                                 collections; commits and prints what
//                                 QuickBooks answered
//   listdemo COMPANY.qbw deposit  adds a journal entry of one debit and one
//                                 credit line and deposits one undeposited
//                                 received payment (received first when none
//                                 waits) into Checking, through the global
//                                 object's collections; commits each and
//                                 reads the undeposited funds again
#include <cstdio>
#include <exception>
#include <string>

#include "Pavimo60/accounts/Account.h"
#include "Pavimo60/adjustments_builds_time_and_charges/AssemblyBuild.h"
#include "Pavimo60/adjustments_builds_time_and_charges/InventoryAdjustment.h"
#include "Pavimo60/adjustments_builds_time_and_charges/StatementCharge.h"
#include "Pavimo60/adjustments_builds_time_and_charges/TimeTracking.h"
#include "Pavimo60/checks/Check.h"
#include "Pavimo60/company/Company.h"
#include "Pavimo60/deposits_and_journal_entries/Deposit.h"
#include "Pavimo60/deposits_and_journal_entries/JournalEntry.h"
#include "Pavimo60/deposits_and_journal_entries/UndepositedFund.h"
#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/items/ItemAssembly.h"
#include "Pavimo60/items/ItemInventory.h"
#include "Pavimo60/items/ItemSalesTax.h"
#include "Pavimo60/items/ItemService.h"
#include "Pavimo60/items/Items.h"
#include "Pavimo60/names/Customer.h"
#include "Pavimo60/names/Employee.h"
#include "Pavimo60/names/Vendor.h"
#include "Pavimo60/payments/BillPayment.h"
#include "Pavimo60/payments/ReceivePayment.h"
#include "Pavimo60/pricelevels/CurrencyType.h"
#include "Pavimo60/pricelevels/PriceLevel.h"
#include "Pavimo60/purchases/Bill.h"
#include "Pavimo60/records/txnLinkedTransactions.h"
#include "Pavimo60/sales/Invoice.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "Pavimo60/session/QBConnection.h"
#include "Pavimo60/session/RegisterClasses.h"
#include "Pavimo60/session/SessionState.h"
#include "Pavimo60/session/pvError.h"
#include "Pavimo60/session/pvErrors.h"
#include "qbsim/QbSim.h"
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

// The first account of a type, by its full name.
std::string FirstAccount(Accounts& accounts, qbEnumAccountType type) {
  accounts.GetByAccountType(type);
  for (const auto& a : accounts) return a->FullName();
  return {};
}

int ServiceItem(Company& co, const std::string& name) {
  auto accounts = Accounts::Create();
  const std::string income = FirstAccount(*accounts, qbIncome);
  const std::string expense = FirstAccount(*accounts, qbExpense);
  if (income.empty() || expense.empty()) {
    std::fprintf(stderr, "listdemo: the company needs an income and an expense account\n");
    return 1;
  }
  auto items = co.Items();
  const std::string parent = "Demo Services";
  if (!items->GetByFullName(parent, {})) {
    auto p = items->AddServiceWithSalesOrPurchase(parent, "", "Services of the demo", 0, income);
    if (items->Commit(p) != 0) return Report(*items, "adding the parent");
  }
  auto item = items->AddServiceWithSalesAndPurchase(name, parent, "", expense, income, 40.125, "Bought in", 75.5,
                                                    "Sold out", "");
  if (items->Commit(item) != 0) return Report(*items, "adding the item");
  std::printf("added %s (%s), sales price %.5f\n", item->FullName().c_str(), item->ListID().c_str(),
              item->SalesCost());
  item->SalesAndPurchase()->SetSalesPrice(80.25);
  if (items->Commit(item) != 0) return Report(*items, "changing the sales price");
  auto check = Items::Create();
  auto service = std::dynamic_pointer_cast<ItemService>(check->GetByListID(item->ListID(), {}));
  if (!service) return Report(*check, "reading the item back");
  std::printf("QuickBooks holds %s, sales price %.5f, edit sequence %s\n", service->FullName().c_str(),
              service->SalesCost(), service->EditSequence().c_str());
  return 0;
}

// A card number as it may be shown: its last four digits, the rest masked
// (all of it when it has no more than four).
std::string MaskedCard(const std::string& number) {
  if (number.empty()) return "(none)";
  if (number.size() <= 4) return "****";
  return "**** " + number.substr(number.size() - 4);
}

int CustomerAndJob(Company& co, const std::string& name) {
  auto customers = co.Customers();
  auto customer = customers->Add(name);
  customer->SetCompanyName(platform::Variant(name + " Ltd"));
  customer->SetPhone(platform::Variant("555-0170"));
  auto& card = customer->CreditCard();
  card.SetCardNumber(platform::Variant("4111111111111234"));
  card.SetExpirationMonth(platform::Variant(std::int16_t(11)));
  card.SetExpirationYear(platform::Variant(std::int16_t(2031)));
  card.SetNameOnCard(platform::Variant(name));
  auto job = customers->Add("Demo Job", name);
  job->SetJobDescription(platform::Variant("Paving the courtyard"));
  if (customers->Commit() != 0) return Report(*customers, "adding the customer and the job");

  auto check = Customers::Create();
  if (check->GetByFullNames({name, name + ":Demo Job"}) != 0) return Report(*check, "reading them back");
  auto heldCustomer = check->CustomerAt(platform::Variant(name));
  auto heldJob = check->CustomerAt(platform::Variant(name + ":Demo Job"));
  if (!heldCustomer || !heldJob) return Report(*check, "reading them back");
  const auto& heldCard = heldCustomer->CreditCard();
  std::printf("customer %s (%s), company %s, phone %s\n", heldCustomer->FullName().c_str(),
              heldCustomer->ListID().c_str(), heldCustomer->CompanyName().c_str(), heldCustomer->Phone().c_str());
  std::printf("  card %s, expires %02d/%d, name on card %s\n", MaskedCard(heldCard.CardNumber()).c_str(),
              int(heldCard.ExpirationMonth()), int(heldCard.ExpirationYear()), heldCard.NameOnCard().c_str());
  std::printf("job %s (%s), %s\n", heldJob->FullName().c_str(), heldJob->ListID().c_str(),
              heldJob->JobDescription().c_str());
  return 0;
}

// A check with an expense line and an item line, committed through the
// global object's master collection.
int CheckWithLines(Company& co, std::string payee) {
  if (payee.empty()) {
    auto vendors = co.Vendors();
    if (vendors->GetActive(1) > 0) payee = vendors->Item(platform::Variant(1))->FullName();
  }
  auto checks = PavimoGlobals::Checks();
  auto check = checks->Add("Checking", payee, {}, "", false, "listdemo");
  check->ExpenseLines().Add("Expenses:Rent", Currency::FromInt(125), "office rent");
  check->ItemLines().Add("Consulting", 2, "two hours")->SetCost(47.5f);
  if (checks->Commit() != 0) {
    std::fprintf(stderr, "listdemo: committing the check failed\n");
    for (const auto& e : *checks->Errors()) std::fprintf(stderr, "  %s: %s\n", e->Field().c_str(), e->Description().c_str());
    for (const auto& e : *check->Errors()) std::fprintf(stderr, "  check %s: %s\n", e->Field().c_str(), e->Description().c_str());
    return 1;
  }
  auto again = std::static_pointer_cast<Check>(Checks::Create()->GetByTxnID(check->TxnId()));
  if (!again) {
    std::fprintf(stderr, "listdemo: reading the check %s back failed\n", check->TxnId().c_str());
    return 1;
  }
  std::printf("check %s on %s to %s, %zu expense and %zu item lines, amount %s\n", again->TxnId().c_str(),
              again->Account().c_str(), again->PayeeEntity().c_str(), again->ExpenseLines().Count(),
              again->ItemLines().Count(), again->Amount().ToFixed(2).c_str());
  std::printf("  in words: %s\n", again->AmountAsString().c_str());
  return 0;
}

// What QuickBooks or the checks refused in a transaction collection.
template <class Collection>
int ReportTxn(Collection& c, const char* what) {
  std::fprintf(stderr, "listdemo: committing the %s failed\n", what);
  for (const auto& e : *c.Errors()) std::fprintf(stderr, "  %s: %s\n", e->Field().c_str(), e->Description().c_str());
  for (const auto& m : c)
    for (const auto& e : *m->Errors()) std::fprintf(stderr, "  %s: %s\n", e->Field().c_str(), e->Description().c_str());
  return 1;
}

// One time entry, statement charge, inventory adjustment and assembly build,
// each committed through the Company's own collection.
int TimeAndCharges(Company& co) {
  std::string worker, customer;
  if (auto employees = co.Employees(); employees->GetActive(1) > 0)
    worker = employees->Item(platform::Variant(1))->FullName();
  if (auto customers = co.Customers(); customers->GetActive(1) > 0)
    customer = customers->Item(platform::Variant(1))->FullName();
  auto parts = InventoryParts();
  auto assemblies = Items::Create();
  assemblies->GetAll(qbItemAssembly);
  if (worker.empty() || customer.empty() || parts->Count() < 1 || assemblies->Count() < 1) {
    std::fprintf(stderr, "listdemo: the company needs an employee, a customer, an inventory part and an assembly\n");
    return 1;
  }
  auto part = Part(*parts, 1);
  const std::string kit = assemblies->ItemAt(platform::Variant(1))->FullName();

  platform::OleDate date;
  auto entries = co.TimeTrackings();
  auto entry = entries->Add(2, 30, worker, &date, customer, "Consulting", {}, "", "", "listdemo", true);
  if (entries->Commit() != 0) return ReportTxn(*entries, "time entry");
  auto charges = co.StatementCharges();
  auto charge = charges->Add("", customer, "LD-1", "Consulting", "listdemo charge", {}, {}, Currency::FromInt(2));
  if (charges->Commit() != 0) return ReportTxn(*charges, "statement charge");
  auto adjustments = co.InventoryAdjustments();
  auto adjustment = adjustments->Add(part->COGSAccount(), "", "", "listdemo count");
  adjustment->Lines().Add(part->FullName(), 3);
  if (adjustments->Commit() != 0) return ReportTxn(*adjustments, "inventory adjustment");
  auto builds = co.AssemblyBuilds();
  auto build = builds->Add(kit, date, "LD-2", "listdemo build", 1);
  if (builds->Commit() != 0) return ReportTxn(*builds, "assembly build");
  std::printf("time entry %s: %s by %s for %s\n", entry->TxnId().c_str(), entry->Duration().c_str(),
              entry->Entity().c_str(), entry->Customer().c_str());
  std::printf("charge %s: %s x %s = %s\n", charge->TxnId().c_str(), charge->Quantity().ToFixed(2).c_str(),
              charge->Rate().ToFixed(2).c_str(), charge->Amount().ToFixed(2).c_str());
  std::printf("adjustment %s: %zu line of %s\n", adjustment->TxnId().c_str(), adjustment->Lines().Count(),
              part->FullName().c_str());
  std::printf("build %s: 1 of %s\n", build->TxnId().c_str(), kit.c_str());
  return 0;
}


// The first invoice of the file with a balance left, or null.
std::shared_ptr<Invoice> OpenInvoice() {
  auto invoices = Invoices::Create();
  invoices->GetAll(false);
  for (const auto& m : *invoices)
    if (auto invoice = std::static_pointer_cast<Invoice>(m); invoice->BalanceRemaining() > Currency{}) return invoice;
  return nullptr;
}

// A payment of `amount` on an open invoice, into Undeposited Funds, through
// the global object's received payments; null (reported) when there is no
// open invoice or QuickBooks refuses it.
std::shared_ptr<ReceivePayment> ReceiveOnOpenInvoice(Currency amount, std::string& invoiceId) {
  auto invoice = OpenInvoice();
  if (!invoice) {
    std::fprintf(stderr, "listdemo: the company needs an open invoice\n");
    return nullptr;
  }
  if (invoice->BalanceRemaining() < amount) amount = invoice->BalanceRemaining();
  auto payments = PavimoGlobals::ReceivePayments();
  auto payment = payments->Add(invoice->Customer(), "LD-P1", {}, "Undeposited Funds", "Check", "listdemo payment",
                               amount);
  payment->AppliedToTxns().Add(invoice->TxnId(), amount);
  if (payments->Commit() != 0) {
    ReportTxn(*payments, "received payment");
    return nullptr;
  }
  invoiceId = invoice->TxnId();
  return payment;
}

// A customer payment on an open invoice and two bill payments of one vendor,
// by check and by card, posted from the vendor and sent by the company's
// bill payments.
int Payments(Company& co) {
  std::string invoiceId;
  auto received = ReceiveOnOpenInvoice(Currency::FromInt(25), invoiceId);
  if (!received) return 1;

  auto vendors = co.Vendors();
  if (vendors->GetActive(1) < 1) {
    std::fprintf(stderr, "listdemo: the company needs a vendor\n");
    return 1;
  }
  auto vendor = std::dynamic_pointer_cast<Vendor>(vendors->Item(platform::Variant(1)));
  if (vendor->GetBillsAndCredits() != 0) return Report(*vendors, "reading the vendor's open bills");
  if (vendor->OpenBills()->Count() < 2) {
    auto bills = PavimoGlobals::Bills();
    for (const char* ref : {"LD-B1", "LD-B2"}) {
      auto bill = bills->Add(vendor->FullName(), {}, {}, "", ref, "listdemo bill");
      bill->ExpenseLines().Add("Expenses:Utilities", Currency::FromInt(60), "listdemo bill");
    }
    if (bills->Commit() != 0) return ReportTxn(*bills, "bills");
    if (vendor->GetBillsAndCredits() != 0) return Report(*vendors, "reading the vendor's open bills");
    if (vendor->OpenBills()->Count() < 2) {
      std::fprintf(stderr, "listdemo: %s has no two open bills\n", vendor->FullName().c_str());
      return 1;
    }
  }
  const auto& open = *vendor->OpenBills();
  const auto first = open.Item(platform::Variant(1)), second = open.Item(platform::Variant(2));
  const Currency amount = Currency::FromInt(20);

  auto byCheck = vendor->Payment();
  byCheck->SetPaymentMethod(qbBillPaymentMethodCheck);
  byCheck->SetBankAccount("Checking");
  byCheck->SetRefNumber("LD-C1");
  byCheck->SetMemo(platform::Variant("listdemo by check"));
  byCheck->AppliedToTxns().Add(first->TxnId(), amount);
  vendor->AddPaymentForPosting();
  auto byCard = vendor->Payment();
  byCard->SetPaymentMethod(qbBillPaymentMethodCreditCard);
  byCard->SetCreditCardAccount("Company Visa");
  byCard->SetRefNumber("LD-V1");
  byCard->SetMemo(platform::Variant("listdemo by card"));
  byCard->AppliedToTxns().Add(second->TxnId(), amount);
  vendor->AddPaymentForPosting();
  auto billPayments = co.BillPayments();
  if (billPayments->Commit() != 0) return ReportTxn(*billPayments, "bill payments");

  std::printf("received payment %s from %s: %s on invoice %s, unused %s\n", received->TxnId().c_str(),
              received->Customer().c_str(), received->AppliedToTxns().Total().ToFixed(2).c_str(), invoiceId.c_str(),
              received->UnusedPayment().ToFixed(2).c_str());
  for (const auto& p : {byCheck, byCard})
    std::printf("%s %s to %s: %s on bill %s\n", p->Kind(), p->TxnId().c_str(), p->Payee().c_str(),
                p->AppliedToTxns().Total().ToFixed(2).c_str(),
                p->AppliedToTxns().Item(platform::Variant(1))->TxnId().c_str());
  return 0;
}

// The first received payment waiting in Undeposited Funds, or null.
std::shared_ptr<UndepositedFund> WaitingPayment(UndepositedFunds& funds) {
  funds.GetAll(false);
  for (const auto& m : funds)
    if (auto fund = std::static_pointer_cast<UndepositedFund>(m); fund->TxnType() == qbTxnReceivePayment) return fund;
  return nullptr;
}

// A balanced journal entry, then a deposit of one undeposited received
// payment, each through the global object's collection.
int JournalAndDeposit() {
  platform::OleDate date;
  auto entries = PavimoGlobals::JournalEntries();
  auto entry = entries->Add(date, "LD-J1", "listdemo entry");
  entry->Lines().Add("Checking", Currency::FromInt(150), true, "", "", "listdemo debit");
  entry->Lines().Add("Owner's Equity", Currency::FromInt(150), false, "", "", "listdemo credit");
  if (entries->Commit() != 0) return ReportTxn(*entries, "journal entry");

  auto funds = PavimoGlobals::UndepositedFunds();
  auto fund = WaitingPayment(*funds);
  if (!fund) {
    std::string invoiceId;
    if (!ReceiveOnOpenInvoice(Currency::FromInt(25), invoiceId)) return 1;
    fund = WaitingPayment(*funds);
  }
  if (!fund) {
    std::fprintf(stderr, "listdemo: no received payment waits in Undeposited Funds\n");
    return 1;
  }
  const std::string paymentId = fund->TxnId();
  auto deposits = PavimoGlobals::Deposits();
  auto deposit = deposits->Add("Checking", "listdemo deposit");
  deposit->Lines().Add(paymentId);
  if (deposits->Commit() != 0) return ReportTxn(*deposits, "deposit");

  std::printf("journal entry %s: %zu lines\n", entry->TxnId().c_str(), entry->Lines().Count());
  std::printf("deposit %s into %s: payment %s, total %s\n", deposit->TxnId().c_str(),
              deposit->DepositToAccount().c_str(), paymentId.c_str(), deposit->Total().ToFixed(2).c_str());
  auto fresh = UndepositedFunds::Create();
  fresh->GetAll(false);
  std::printf("payment %s %s undeposited\n", paymentId.c_str(),
              fresh->ItemExists(platform::Variant(paymentId)) ? "still" : "no longer");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: listdemo COMPANY.qbw taxkit|prices|item [NAME]|customer [NAME]|check [PAYEE]|"
                         "timecharges|payments|deposit\n");
    return 2;
  }
  const std::string mode = argv[2];
  if (mode != "taxkit" && mode != "prices" && mode != "item" && mode != "customer" && mode != "check" &&
      mode != "timecharges" && mode != "payments" && mode != "deposit") {
    std::fprintf(stderr,
                 "listdemo: unknown mode %s (taxkit, prices, item, customer, check, timecharges, payments or "
                 "deposit)\n",
                 mode.c_str());
    return 2;
  }
  const bool named = mode == "item" || mode == "customer" || mode == "check";
  if (argc > (named ? 4 : 3)) {
    std::fprintf(stderr, "listdemo: too many arguments for %s\n", mode.c_str());
    return 2;
  }
  const std::string name = argc > 3               ? argv[3]
                           : mode == "item"     ? "Demo Service"
                           : mode == "customer" ? "Demo Customer"
                                                : "";
  auto& factory = platform::ClassFactory::Instance();
  platform::RegisterClasses(factory);
  QbSim::RegisterClasses(factory);
  Pavimo60::RegisterClasses(factory);
  try {
    auto qb = QBConnection::Create();
    qb->Connect("", "listdemo", qbEnumFileOpenMode::DontCare, argv[1]);
    SessionState::Current().ErrorMode = false;
    auto co = SessionState::Current().Company;
    int rc = mode == "taxkit"   ? TaxAndKit(*co)
             : mode == "prices" ? LevelsAndCurrency(*co)
             : mode == "item"   ? ServiceItem(*co, name)
             : mode == "check"  ? CheckWithLines(*co, name)
             : mode == "timecharges" ? TimeAndCharges(*co)
             : mode == "payments" ? Payments(*co)
             : mode == "deposit"  ? JournalAndDeposit()
                                : CustomerAndJob(*co, name);
    qb->CloseConnection();
    return rc;
  } catch (const platform::ComponentError& e) {
    std::fprintf(stderr, "listdemo: %s (%d)\n", e.Description.c_str(), e.Number);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "listdemo: %s\n", e.what());
  }
  return 1;
}
