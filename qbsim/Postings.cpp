/*
 * Turns a transaction's stored XML into signed postings on accounts, debits positive and credits
 * negative. ReadTxn reads the transaction's own fields, lets LinePoster add the postings of its
 * lines, adds the sales tax, and has PostHeader put in the posting that balances them or, for
 * payments and refunds, the two sides of the amount. The steps share one PostedTxn, and their
 * order matters: the lines' sign depends on the type, and the balance on the lines and tax already
 * being there. Accounts the XML does not name come from the items or from defaults found through
 * PostingLookup.
 */
#include "qbsim/Postings.h"

#include <set>

#include "qbsim/CompanyFile.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;
using platform::Currency;

std::string RefName(pugi::xml_node n, const char* ref) { return xml::ChildText(xml::Child(n, ref), "FullName"); }
double Quantity(pugi::xml_node n, const char* name) {
  auto v = Currency::Parse(platform::Trim(xml::ChildText(n, name)));
  return v ? v->ToDouble() : 0;
}

namespace {

Currency Amount(pugi::xml_node n, const char* name) {
  auto v = Currency::Parse(platform::Trim(xml::ChildText(n, name)));
  return v ? *v : Currency();
}
AccountKey RefKey(pugi::xml_node n, const char* ref) {
  auto r = xml::Child(n, ref);
  return {xml::ChildText(r, "ListID"), xml::ChildText(r, "FullName")};
}
bool EndsWith(std::string_view s, std::string_view t) { return s.size() >= t.size() && s.substr(s.size() - t.size()) == t; }
bool OneOf(std::string_view v, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (v == s) return true;
  return false;
}

// Estimates and sales orders do not count as posting but belong here so that their lines take the
// items' sales accounts; credit memos do too, with the sign turned.
const char* const kSales[] = {"Invoice", "SalesReceipt", "CreditMemo", "Charge", "Estimate", "SalesOrder"};
const char* const kPurchases[] = {"Bill", "VendorCredit", "ItemReceipt", "Check", "CreditCardCharge",
                                  "CreditCardCredit", "PurchaseOrder"};

// The account QuickBooks keeps for a purpose where a transaction names none:
// the one of its usual name, else (for receivables and payables, which their
// type makes plain) the first of its type, so a renamed one is still found.
AccountKey DefaultAccount(PostingLookup& lookup, const std::string& name, std::string_view type = {}) {
  AccountKey k = lookup.AccountNamed(name);
  if (k.name.empty() && !type.empty()) k = lookup.FirstAccountOfType(type);
  // A name that no account holds still gives a key, with no ID, so a posting made from it has an
  // account name and is not dropped.
  if (k.name.empty()) k = {std::string(), name};
  return k;
}

// A posting on an account, its amount to come.
Posting On(const AccountKey& account) {
  Posting p;
  p.account = account.name;
  p.accountId = account.id;
  return p;
}

}  // namespace

bool PostedTxn::Sale() const {
  for (const char* t : kSales)
    if (type == t) return true;
  return false;
}
bool PostedTxn::Purchase() const {
  for (const char* t : kPurchases)
    if (type == t) return true;
  return false;
}
// Points into lines, so it holds only until lines changes; null when PostHeader wrote no header
// posting.
const Posting* PostedTxn::Header() const {
  for (const auto& p : lines)
    if (p.header) return &p;
  return nullptr;
}
std::string PostedTxn::Split() const {
  std::set<std::string> other;
  // Tax counts as an account of its own: an invoice with lines on Sales alone gives "Sales", and
  // with tax added gives "-SPLIT-".
  for (const auto& p : lines)
    if (!p.header) other.insert(p.account);
  if (other.empty()) return {};
  return other.size() == 1 ? *other.begin() : "-SPLIT-";
}

bool IsCreditNatured(std::string_view t) {
  return t == "Income" || t == "OtherIncome" || t == "AccountsPayable" || t == "CreditCard" ||
         t == "OtherCurrentLiability" || t == "LongTermLiability" || t == "Equity";
}
// Turns a debit-positive amount to the account's usual side: -100 on an Income account reads as
// 100, while a Bank account keeps its sign. Types not listed in IsCreditNatured count as debit
// accounts.
Currency Natural(std::string_view accountType, Currency debit) { return IsCreditNatured(accountType) ? -debit : debit; }

ItemAccounts ItemAccountsOf(pugi::xml_node r, std::string_view type) {
  ItemAccounts a;
  a.type = std::string(type);
  auto block = r;
  for (const char* agg : {"SalesOrPurchase", "SalesAndPurchase"})
    if (auto c = xml::Child(r, agg)) block = c;
  // A payment item on a sale deposits what it takes.
  for (const char* e : {"IncomeAccountRef", "AccountRef", "DepositToAccountRef"})
    if (a.sale.name.empty()) a.sale = RefKey(block, e);
  if (a.sale.name.empty()) a.sale = RefKey(r, "IncomeAccountRef");
  // The asset account comes first, so a purchase of an item that has one goes to stock and not to
  // its cost account. Each name is tried in the aggregate before the record.
  for (const char* e : {"AssetAccountRef", "COGSAccountRef", "ExpenseAccountRef", "AccountRef"})
    if (a.buy.name.empty()) a.buy = RefName(block, e).empty() ? RefKey(r, e) : RefKey(block, e);
  if (type == "ItemSalesTax" || type == "ItemSalesTaxGroup") a.sale = a.buy = {std::string(), "Sales Tax Payable"};
  return a;
}

namespace {

// The transaction's own fields: its dates, its name, its amounts, and
// whether it is still open and posts at all.
PostedTxn TxnFields(pugi::xml_node r, const std::string& type, PostingLookup& lookup) {
  PostedTxn t;
  t.type = type;
  t.id = xml::ChildText(r, "TxnID");
  t.date = xml::ChildText(r, "TxnDate").substr(0, 10);
  t.dueDate = xml::ChildText(r, "DueDate");
  t.ref = xml::ChildText(r, "RefNumber");
  t.memo = xml::ChildText(r, "Memo");
  t.cls = RefName(r, "ClassRef");
  t.rep = RefName(r, "SalesRepRef");
  t.taxItem = RefName(r, "ItemSalesTaxRef");
  t.created = xml::ChildText(r, "TimeCreated");
  t.modified = xml::ChildText(r, "TimeModified");
  t.pending = IsTrueText(xml::ChildText(r, "IsPending"));
  // The first reference present decides, so a customer wins over the others. Only the references
  // whose name does not settle the type ask the lookup.
  for (const char* e : {"CustomerRef", "VendorRef", "PayeeEntityRef", "EntityRef", "EmployeeRef"})
    if (auto c = xml::Child(r, e)) {
      t.entity = xml::ChildText(c, "FullName");
      t.entityId = xml::ChildText(c, "ListID");
      t.entityType = std::string_view(e) == "CustomerRef" ? "Customer"
                     : std::string_view(e) == "VendorRef" ? "Vendor"
                                                          : lookup.EntityType(c);
      break;
    }
  // The first element present wins, even when its text does not parse and gives a zero amount.
  for (const char* e : {"TotalAmount", "Amount", "DepositTotal", "CreditAmount", "AmountDue", "Subtotal"})
    if (auto c = xml::Child(r, e)) {
      t.amount = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
      break;
    }
  // An invoice's total is made of its parts, as the loop above may have found only the subtotal:
  // 100 and 8 tax give 108.
  if (type == "Invoice") t.amount = Amount(r, "Subtotal") + Amount(r, "SalesTaxTotal");
  t.tax = Amount(r, "SalesTaxTotal");
  for (const char* e : {"BalanceRemaining", "OpenAmount", "CreditRemaining"})
    if (auto c = xml::Child(r, e)) {
      t.openBalance = Currency::Parse(platform::Trim(xml::Text(c))).value_or(Currency());
      break;
    }
  if (type == "Invoice" || type == "Bill" || type == "Charge") t.open = !IsTrueText(xml::ChildText(r, "IsPaid")) && t.openBalance.Raw() != 0;
  if (type == "PurchaseOrder")
    t.open = !IsTrueText(xml::ChildText(r, "IsFullyReceived")) && !IsTrueText(xml::ChildText(r, "IsManuallyClosed"));
  if (type == "SalesOrder")
    t.open = !IsTrueText(xml::ChildText(r, "IsFullyInvoiced")) && !IsTrueText(xml::ChildText(r, "IsManuallyClosed"));
  if (type == "Estimate") t.open = !r.child("IsActive") || IsTrueText(xml::ChildText(r, "IsActive"));
  // Mileage is kept with the transactions but posts nothing.
  t.posting = !OneOf(type, {"Estimate", "SalesOrder", "PurchaseOrder", "VehicleMileage"}) && !t.pending;
  return t;
}

// The postings of a transaction's lines, each kind of line as it posts.
class LinePoster {
 public:
  // sale_ and sign_ are fixed here from the type, so t.type has to be set before the poster is
  // made.
  LinePoster(PostedTxn& t, PostingLookup& lookup)
      : t_(t),
        lookup_(lookup),
        sale_(t.Sale()),
        // Credits and debits of the lines: sales credit their accounts,
        // purchases debit theirs; the returning forms the other way round.
        sign_(OneOf(t.type, {"Invoice", "SalesReceipt", "Charge", "Estimate", "SalesOrder", "VendorCredit",
                             "CreditCardCredit"})
                  ? -1
                  : 1) {}

  int Sign() const { return sign_; }

  void All(pugi::xml_node r) {
    // The special lines are tested before the general "LineRet" ending at the bottom, which
    // DepositLineRet and InventoryAdjustmentLineRet would match too.
    for (auto c : xml::ChildElements(r)) {
      std::string_view n = c.name();
      if (EndsWith(n, "LineGroupRet") || n == "ItemGroupLineRet") {
        // A group posts through its member lines; its own total would count them twice.
        for (auto l : xml::ChildElements(c))
          if (EndsWith(l.name(), "LineRet")) ItemLine(l, sale_, sign_);
      } else if (n == "DepositLineRet") {
        AccountKey account = RefKey(c, "AccountRef");
        Posting p = On(account.name.empty() ? DefaultAccount(lookup_, "Undeposited Funds") : account);
        p.memo = xml::ChildText(c, "Memo");
        p.customer = RefName(c, "EntityRef");
        // The line credits where the money came from. A deposit of 500 with 100 cash back sums to
        // -500 + 100 = -400, so the header debits the bank with 400.
        p.amount = -Amount(c, "Amount");
        t_.lines.push_back(std::move(p));
      } else if (n == "CashBackInfoRet") {
        Posting p = On(RefKey(c, "AccountRef"));
        p.memo = xml::ChildText(c, "Memo");
        p.amount = Amount(c, "Amount");
        t_.lines.push_back(std::move(p));
      } else if (n == "SalesTaxPaymentCheckLine" || n == "SalesTaxPaymentCheckLineRet") {
        Posting p = On(DefaultAccount(lookup_, "Sales Tax Payable"));
        p.item = RefName(c, "ItemSalesTaxRef");
        p.amount = Amount(c, "Amount");
        t_.lines.push_back(std::move(p));
      } else if (n == "JournalDebitLine" || n == "JournalCreditLine") {
        Posting p = On(RefKey(c, "AccountRef"));
        p.memo = xml::ChildText(c, "Memo");
        p.cls = RefName(c, "ClassRef");
        p.customer = RefName(c, "EntityRef");
        p.entityId = xml::ChildText(xml::Child(c, "EntityRef"), "ListID");
        // A journal line carries its own side, so sign_ plays no part, and HeaderOf has no default
        // account for a journal.
        p.amount = n == "JournalDebitLine" ? Amount(c, "Amount") : -Amount(c, "Amount");
        t_.lines.push_back(std::move(p));
      } else if (n == "InventoryAdjustmentLineRet") {
        // The item's buying side is its stock account where it has one; the difference keeps its
        // sign, so a loss credits it.
        Posting p = On(ItemAccount(xml::Child(c, "ItemRef"), false));
        p.item = RefName(c, "ItemRef");
        p.quantity = Quantity(c, "QuantityDifference");
        p.amount = Amount(c, "ValueDifference");
        t_.lines.push_back(std::move(p));
      } else if (EndsWith(n, "LineRet") && n != "ComponentItemLineRet") {
        ItemLine(c, sale_, sign_);
      }
    }
  }

  // An item or expense line, on the side of the sale or the purchase.
  void ItemLine(pugi::xml_node line, bool saleSide, int sign) {
    Posting p;
    auto itemRef = xml::Child(line, "ItemRef");
    p.item = RefName(line, "ItemRef");
    // A subtotal line repeats the lines above it.
    if (itemRef)
      if (const ItemAccounts* it = lookup_.Item(itemRef); it && it->type == "ItemSubtotal") return;
    // Lines for a tax item name it in a different reference, and itemRef has to move along because
    // the account lookup below uses it.
    if (p.item.empty()) {
      itemRef = xml::Child(line, "ItemSalesTaxRef");
      p.item = RefName(line, "ItemSalesTaxRef");
    }
    p.desc = xml::ChildText(line, "Desc");
    p.cls = RefName(line, "ClassRef");
    if (p.cls.empty()) p.cls = t_.cls;
    p.memo = xml::ChildText(line, "Memo");
    p.customer = RefName(line, "CustomerRef");
    if (p.customer.empty() && t_.entityType == "Customer") p.customer = t_.entity;
    p.billable = xml::ChildText(line, "BillableStatus");
    p.quantity = Quantity(line, "Quantity");
    p.rate = Amount(line, xml::Child(line, "Rate") ? "Rate" : "Cost");
    Currency amount = Amount(line, "Amount");
    AccountKey account = RefKey(line, "AccountRef");
    if (account.name.empty() && !p.item.empty()) account = ItemAccount(itemRef, saleSide);
    // Since ItemAccount falls back to a default, only lines with neither account nor item, such as
    // plain description lines, end here.
    if (account.name.empty()) return;
    p.account = account.name;
    p.accountId = account.id;
    // 50 on an invoice posts as -50, on a bill or credit memo as 50, and on a vendor credit as -50
    // again.
    p.amount = Currency::FromRaw(amount.Raw() * sign);
    t_.lines.push_back(std::move(p));
  }

 private:
  AccountKey ItemAccount(pugi::xml_node ref, bool saleSide) {
    const ItemAccounts* a = lookup_.Item(ref);
    // The mixed branches yield a copy, whose life the reference extends, so k holds even when the
    // lookup knows no item.
    const AccountKey& k = !a ? AccountKey() : saleSide ? a->sale : a->buy;
    return k.name.empty() ? DefaultAccount(lookup_, saleSide ? "Sales" : "Expenses") : k;
  }

  PostedTxn& t_;
  PostingLookup& lookup_;
  const bool sale_;
  const int sign_;
};

// The account a transaction is kept in and, for payments and refunds, the
// account on the other side of its amount.
struct HeaderSides {
  AccountKey header, other;
  // The header's debit, negative for money paid out; PostHeader overwrites it when fromLines is
  // set.
  Currency amount;
  bool fromLines = true;  // the header takes what balances the lines
};

HeaderSides HeaderOf(pugi::xml_node r, const PostedTxn& t, PostingLookup& lookup) {
  const std::string& type = t.type;
  HeaderSides h;
  // Payments and refunds name their receivables or payables account only
  // when it is not the company's own.
  auto receivable = [&] {
    AccountKey k = RefKey(r, "ARAccountRef");
    return k.name.empty() ? DefaultAccount(lookup, "Accounts Receivable", "AccountsReceivable") : k;
  };
  auto payable = [&] {
    AccountKey k = RefKey(r, "APAccountRef");
    return k.name.empty() ? DefaultAccount(lookup, "Accounts Payable", "AccountsPayable") : k;
  };
  if (type == "ReceivePayment") {
    h.header = RefKey(r, "DepositToAccountRef");
    if (h.header.name.empty()) h.header = DefaultAccount(lookup, "Undeposited Funds");
    h.other = receivable();
    // A payment of 200 debits the deposit account with 200 and, through other, credits receivables
    // with the same.
    h.amount = t.amount;
    h.fromLines = false;
  } else if (type == "BillPaymentCheck" || type == "BillPaymentCreditCard") {
    h.header = RefKey(r, type == "BillPaymentCheck" ? "BankAccountRef" : "CreditCardAccountRef");
    h.other = payable();
    h.amount = -t.amount;
    h.fromLines = false;
  } else if (type == "ARRefundCreditCard") {
    h.header = RefKey(r, "RefundFromAccountRef");
    h.other = receivable();
    h.amount = -t.amount;
    h.fromLines = false;
  } else {
    for (const char* e : {"ARAccountRef", "APAccountRef", "DepositToAccountRef", "BankAccountRef", "AccountRef",
                          "CreditCardAccountRef"})
      if (h.header.name.empty()) h.header = RefKey(r, e);
    // Estimates and orders are kept in QuickBooks' non-posting accounts.
    if (type == "Estimate") h.header = {std::string(), "Estimates"};
    else if (type == "SalesOrder") h.header = {std::string(), "Sales Orders"};
    else if (type == "PurchaseOrder") h.header = {std::string(), "Purchase Orders"};
    if (h.header.name.empty()) {
      if (t.Sale()) h.header = type == "SalesReceipt" ? DefaultAccount(lookup, "Undeposited Funds") : receivable();
      else if (t.Purchase()) h.header = type == "Check" ? DefaultAccount(lookup, "Checking") : payable();
      else if (type == "InventoryAdjustment") h.header = DefaultAccount(lookup, "Cost of Goods Sold");
    }
  }
  return h;
}

// The header's posting first, taking what balances the lines (or, for
// payments, its amount), and the other side's last.
void PostHeader(PostedTxn& t, HeaderSides h) {
  t.account = h.header.name;
  if (h.fromLines) {
    // Invoice lines of -100 and tax of -8 sum to -108, so the receivable gets 108 and all postings
    // add up to zero.
    Currency sum;
    for (const auto& p : t.lines) sum += p.amount;
    h.amount = -sum;
  }
  // A zero balance needs no header posting, but a transaction without lines and a payment get one
  // even at zero.
  if (!h.header.name.empty() && (h.amount.Raw() != 0 || t.lines.empty() || !h.fromLines)) {
    Posting p = On(h.header);
    p.amount = h.amount;
    p.header = true;
    p.memo = t.memo;
    p.cls = t.cls;
    if (t.entityType == "Customer") p.customer = t.entity;
    t.lines.insert(t.lines.begin(), std::move(p));
  }
  if (!h.other.name.empty()) {
    Posting o = On(h.other);
    // The exact opposite of the header's amount, so a payment balances without any lines.
    o.amount = -h.amount;
    if (t.entityType == "Customer") o.customer = t.entity;
    t.lines.push_back(std::move(o));
  }
}

}  // namespace

PostedTxn ReadTxn(pugi::xml_node r, const std::string& type, PostingLookup& lookup) {
  PostedTxn t = TxnFields(r, type, lookup);
  LinePoster lines(t, lookup);
  lines.All(r);
  if (type == "VehicleMileage") return t;
  // A charge can carry its item on the record itself, which is then read as its one line; the test
  // for empty lines keeps it from posting twice.
  if (type == "Charge" && t.lines.empty() && xml::Child(r, "ItemRef")) lines.ItemLine(r, true, -1);
  if (t.Sale() && t.tax.Raw() != 0) {
    Posting p = On(DefaultAccount(lookup, "Sales Tax Payable"));
    p.item = t.taxItem;
    // Tax goes the way of the lines, so a credit memo debits the tax account that an invoice
    // credits.
    p.amount = Currency::FromRaw(t.tax.Raw() * lines.Sign());
    t.lines.push_back(std::move(p));
  }
  // Has to follow the tax, or the header would leave it out of the balance.
  PostHeader(t, HeaderOf(r, t, lookup));
  return t;
}

}  // namespace QbSim
