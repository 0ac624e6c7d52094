// The detail and list reports: transactions or their postings, selected,
// grouped (by account, name, item, rep or job) and laid out in the columns of
// the report, or in the columns the custom detail asks for, in their order.
// Each group opens with a text row and closes with its subtotal; the detail
// level chooses between the transactions' own rows and their split lines.
#include <algorithm>
#include <functional>
#include <optional>

#include "qbsim/Reports.h"
#include "platform/runtime/OleDate.h"
#include "platform/xml/Xml.h"

namespace QbSim::reports {

namespace xml = platform::xml;

namespace {

// What a row stands for: a transaction, every posting, or the split lines only.
enum class Unit { Txn, Posting, Line };
// Entity groups by the transaction's own name, while Job prefers the customer on the split line
// and falls back to the transaction's name. KeyOf turns each value into the text a group is keyed
// and titled by.
enum class Group { None, Account, Entity, Item, Rep, Job, Class, TxnType };
// Amounts as posted (debit positive), credits positive, or by the account's nature.
enum class Sign { Posted, Credit, Natural };

// Both pointers lead into the transactions held by Books and own nothing. The books must stay
// unchanged from Collect to the end of Emit, since a moved transaction or line would leave the row
// dangling.
struct Row {
  const Txn* t;
  const Posting* p;  // nullptr: the transaction's own row
};

using TxnTest = std::function<bool(const Books&, const Txn&)>;
using LineTest = std::function<bool(const Books&, const Txn&, const Posting&)>;

// Filled by position in the tables below, so the order of the fields matters. The total comes
// last, which lets a profile leave it out and keep the default.
struct Profile {
  Unit unit;
  Group group;
  Sign sign;
  // Collect calls this for each transaction that passes the query, so every profile must set it;
  // calling an empty std::function throws.
  TxnTest txn;
  // May be null in the one-row-per-transaction profiles. Shows then accepts each posting, which
  // matters when the detail level makes such a report list split lines.
  LineTest line;  // for Posting and Line units
  std::vector<const char*> columns;
  // Controls the closing TOTAL row only; group subtotals are printed whatever it says.
  bool total = true;
};

// An exact comparison of the type's text, where one match is enough.
bool Is(const Txn& t, std::initializer_list<const char*> types) {
  for (const char* x : types)
    if (t.type == x) return true;
  return false;
}
bool Any(const Books&, const Txn&) { return true; }
// The trailing underscore keeps the function's name apart from the type Posting, which the next
// signatures still need.
bool Posting_(const Books&, const Txn& t) { return t.posting; }
bool AnyLine(const Books&, const Txn&, const Posting&) { return true; }
// An item line of a posted sale. The tax line is left out by its account's name, and the account
// must belong to the income statement, so an item line posted to a balance sheet account is left
// out as well.
bool SaleLine(const Books& b, const Txn& t, const Posting& p) {
  return !p.header && !p.item.empty() && p.account != "Sales Tax Payable" && IsIncomeStatement(b.AccountType(p.account)) &&
         t.Sale() && t.posting;
}
// Unlike the sale test, this sets no condition on the item or account, so purchase lines without
// an item pass. Reports that group by item add that condition themselves.
bool PurchaseLine(const Books&, const Txn& t, const Posting& p) { return !p.header && t.Purchase() && t.posting; }
bool IncomeStatementLine(const Books& b, const Txn&, const Posting& p) { return IsIncomeStatement(b.AccountType(p.account)); }
// The lookup can come back null, and a posting whose item is not found is then refused.
bool InventoryLine(const Books& b, const Txn&, const Posting& p) {
  const ItemInfo* it = b.Item(p.item);
  return it && (it->type == "ItemInventory" || it->type == "ItemInventoryAssembly");
}
bool AccountOfType(const Books& b, const Posting& p, const char* type) { return b.AccountType(p.account) == type; }

// Each name in these lists must have an entry in kColumns. PickColumns looks up the built-in lists
// the same way as requested ones, so a misspelt name turns the whole report into an error 3110.
const std::vector<const char*> kTxnColumns = {"TxnType", "Date", "RefNumber", "Name", "Memo", "Account", "SplitAccount", "Amount"};
const std::vector<const char*> kLedgerColumns = {"TxnType", "Date", "RefNumber", "Name", "Memo", "SplitAccount", "Amount",
                                                 "RunningBalance"};
const std::vector<const char*> kSalesColumns = {"TxnType", "Date", "RefNumber", "Memo", "Name", "Item", "Quantity",
                                                "UnitPrice", "Amount", "RunningBalance"};
const std::vector<const char*> kOpenColumns = {"TxnType", "Date", "RefNumber", "DueDate", "Aging", "OpenBalance"};

// The reports of one row per transaction.
std::optional<Profile> TxnProfile(int kind) {
  using namespace detail;
  // An empty result means the kind belongs to another table, and ProfileOf then goes on to the
  // next one.
  switch (kind) {
    // Takes transactions whether they post or not, and is the one fixed report that turns the
    // closing total off.
    case TxnList: return Profile{Unit::Txn, Group::None, Sign::Posted, Any, nullptr, kTxnColumns, false};
    case TxnListByCustomer:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.entityType == "Customer"; },
              nullptr, kTxnColumns};
    case TxnListByVendor:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.entityType == "Vendor"; },
              nullptr, kTxnColumns};
    case Vendor1099:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted,
              [](const Books&, const Txn& t) {
                return t.entityType == "Vendor" && Is(t, {"Check", "BillPaymentCheck", "BillPaymentCreditCard", "CreditCardCharge"});
              },
              nullptr, {"TxnType", "Date", "RefNumber", "Memo", "Account", "Amount"}};
    case AuditTrail:
      return Profile{Unit::Txn, Group::None, Sign::Posted, Any, nullptr,
              {"TxnNumber", "TxnType", "LastModifiedBy", "ModifiedTime", "Date", "Name", "Memo", "Account", "SplitAccount", "Amount"}};
    case EstimatesByJob:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.type == "Estimate"; }, nullptr,
              {"TxnType", "Date", "RefNumber", "Memo", "EstimateActive", "Amount"}};
    case JobProgress:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted,
              [](const Books&, const Txn& t) { return t.entityType == "Customer" && Is(t, {"Estimate", "Invoice"}); }, nullptr,
              {"TxnType", "Date", "RefNumber", "EstimateActive", "Amount"}};
    // The rows stay in one group, but Collect orders them by number instead of leaving them as
    // they stand in the books.
    case MissingChecks:
      return Profile{Unit::Txn, Group::None, Sign::Posted,
              [](const Books&, const Txn& t) { return Is(t, {"Check", "BillPaymentCheck", "SalesTaxPaymentCheck", "Paycheck"}); },
              nullptr, {"TxnType", "Date", "RefNumber", "Name", "Memo", "SplitAccount", "Amount"}};
    // Selection depends on the open flag, while the Open Balance column and its sums come from the
    // transaction's openBalance.
    case OpenInvoices:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return Is(t, {"Invoice", "Charge"}) && t.open; },
              nullptr, kOpenColumns};
    case OpenPOs:
      return Profile{Unit::Txn, Group::None, Sign::Posted, [](const Books&, const Txn& t) { return t.type == "PurchaseOrder" && t.open; },
              nullptr, {"TxnType", "Date", "Name", "RefNumber", "Memo", "Amount"}};
    case PendingSales:
      return Profile{Unit::Txn, Group::None, Sign::Posted, [](const Books&, const Txn& t) { return t.pending && t.Sale(); }, nullptr,
              {"TxnType", "Date", "RefNumber", "Name", "Memo", "Amount"}};
    case UnpaidBills:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.type == "Bill" && t.open; }, nullptr,
              kOpenColumns};
    case OpenSalesOrderByCustomer:
      return Profile{Unit::Txn, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.type == "SalesOrder" && t.open; },
              nullptr, {"TxnType", "Date", "RefNumber", "Memo", "Amount"}};
    default: return std::nullopt;
  }
}

// The reports of every posting: ledgers, balances, journals and registers.
std::optional<Profile> PostingProfile(int kind) {
  using namespace detail;
  switch (kind) {
    // The complement of the income statement reports: any posting whose account is not an income
    // statement account is taken, header postings included.
    case BalanceSheetDetail:
      return Profile{Unit::Posting, Group::Account, Sign::Natural, Posting_,
              [](const Books& b, const Txn&, const Posting& p) { return !IsIncomeStatement(b.AccountType(p.account)); },
              kLedgerColumns};
    // Selects by type alone and takes each posting, so a check's header and its split lines all
    // become rows at the default level.
    case CheckDetail:
      return Profile{Unit::Posting, Group::None, Sign::Posted,
              [](const Books&, const Txn& t) { return Is(t, {"Check", "BillPaymentCheck", "SalesTaxPaymentCheck", "Paycheck"}); },
              AnyLine, {"TxnType", "Date", "RefNumber", "Name", "Item", "Account", "Amount"}};
    // Only the receivable postings count, so the running balance follows that account's movements
    // for one customer and ignores the income side of the same transactions.
    case CustomerBalanceDetail:
      return Profile{Unit::Posting, Group::Entity, Sign::Natural,
              [](const Books&, const Txn& t) { return t.entityType == "Customer" && t.posting; },
              [](const Books& b, const Txn&, const Posting& p) { return AccountOfType(b, p, "AccountsReceivable"); },
              {"TxnType", "Date", "RefNumber", "Account", "Amount", "RunningBalance"}};
    case DepositDetail:
      return Profile{Unit::Posting, Group::None, Sign::Posted, [](const Books&, const Txn& t) { return t.type == "Deposit"; }, AnyLine,
              {"TxnType", "Date", "RefNumber", "Name", "Memo", "Account", "Amount"}};
    // Debit and Credit show the amount as posted, while the running balance adds up amounts by the
    // account's nature. The two sides can therefore differ in sign.
    case GeneralLedger:
      return Profile{Unit::Posting, Group::Account, Sign::Natural, Posting_, AnyLine,
              {"TxnType", "Date", "RefNumber", "Name", "Memo", "SplitAccount", "Debit", "Credit", "RunningBalance"}};
    case Journal:
      return Profile{Unit::Posting, Group::None, Sign::Posted, Posting_, AnyLine,
              {"TxnNumber", "TxnType", "Date", "RefNumber", "Name", "Memo", "Account", "Debit", "Credit"}};
    case TxnByAccount: return Profile{Unit::Posting, Group::Account, Sign::Natural, Posting_, AnyLine, kLedgerColumns};
    // The mirror of the customer balance: payable postings of transactions whose name is a vendor.
    case VendorBalanceDetail:
      return Profile{Unit::Posting, Group::Entity, Sign::Natural, [](const Books&, const Txn& t) { return t.entityType == "Vendor" && t.posting; },
              [](const Books& b, const Txn&, const Posting& p) { return AccountOfType(b, p, "AccountsPayable"); },
              {"TxnType", "Date", "RefNumber", "Account", "Amount", "RunningBalance"}};
    default: return std::nullopt;
  }
}

// The reports of the split lines: sales, purchases, income and inventory by line.
std::optional<Profile> LineProfile(int kind) {
  using namespace detail;
  switch (kind) {
    // The vendor is the transaction's name, and the account type decides what counts as an
    // expense. Header postings are refused even where their account would qualify.
    case ExpenseByVendor:
      return Profile{Unit::Line, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.entityType == "Vendor" && t.posting; },
              [](const Books& b, const Txn&, const Posting& p) {
                auto ty = b.AccountType(p.account);
                return !p.header && (ty == "Expense" || ty == "CostOfGoodsSold" || ty == "OtherExpense");
              },
              kLedgerColumns};
    // Credits count as positive here, so income adds to a customer's balance and costs charged to
    // that customer reduce it. Lines without a customer are dropped, so the fallback to the
    // transaction's name in KeyOf is not used.
    case IncomeByCustomer:
      return Profile{Unit::Line, Group::Job, Sign::Credit, Posting_,
              [](const Books& b, const Txn& t, const Posting& p) {
                return !p.header && !p.customer.empty() && IncomeStatementLine(b, t, p);
              },
              kLedgerColumns};
    // The line test does not look at the header flag, so a header posted to an income statement
    // account is a row too.
    case IncomeTaxDetail:
      return Profile{Unit::Line, Group::Account, Sign::Natural, Posting_, IncomeStatementLine,
              {"TxnType", "Date", "RefNumber", "Name", "Memo", "Amount"}};
    case InventoryValuation:
      return Profile{Unit::Line, Group::Item, Sign::Posted, Posting_, InventoryLine,
              {"TxnType", "Date", "Name", "RefNumber", "Quantity", "UnitPrice", "Amount"}};
    // Tests for an open order and does not ask whether the transaction posts.
    case OpenPOsByJob:
      return Profile{Unit::Line, Group::Job, Sign::Posted, [](const Books&, const Txn& t) { return t.type == "PurchaseOrder" && t.open; },
              [](const Books&, const Txn&, const Posting& p) { return !p.header; },
              {"TxnType", "Date", "Name", "RefNumber", "Item", "Quantity", "Amount"}};
    case ProfitAndLossDetail:
      return Profile{Unit::Line, Group::Account, Sign::Natural, Posting_, IncomeStatementLine, kLedgerColumns};
    case PurchaseByItem:
      return Profile{Unit::Line, Group::Item, Sign::Posted, Posting_,
              [](const Books& b, const Txn& t, const Posting& p) { return PurchaseLine(b, t, p) && !p.item.empty(); }, kSalesColumns};
    // The transaction test asks only for a vendor; PurchaseLine adds the conditions on posting and
    // purchase type for each line.
    case PurchaseByVendor:
      return Profile{Unit::Line, Group::Entity, Sign::Posted, [](const Books&, const Txn& t) { return t.entityType == "Vendor"; },
              PurchaseLine, kSalesColumns};
    case SalesByCustomer: return Profile{Unit::Line, Group::Job, Sign::Credit, Posting_, SaleLine, kSalesColumns};
    case SalesByItem: return Profile{Unit::Line, Group::Item, Sign::Credit, Posting_, SaleLine, kSalesColumns};
    case SalesByRep: return Profile{Unit::Line, Group::Rep, Sign::Credit, Posting_, SaleLine, kSalesColumns};
    // A cost qualifies while its line is marked Billable and names a customer. That customer, not
    // the vendor on the bill, becomes the group.
    case UnbilledCosts:
      return Profile{Unit::Line, Group::Job, Sign::Posted, Posting_,
              [](const Books&, const Txn& t, const Posting& p) {
                return !p.header && t.Purchase() && p.billable == "Billable" && !p.customer.empty();
              },
              {"TxnType", "Date", "Name", "Memo", "Account", "BillingStatus", "Amount"}};
    case OpenSalesOrderByItem:
      return Profile{Unit::Line, Group::Item, Sign::Credit, [](const Books&, const Txn& t) { return t.type == "SalesOrder" && t.open; },
              [](const Books&, const Txn&, const Posting& p) { return !p.header && !p.item.empty(); },
              {"TxnType", "Date", "RefNumber", "Name", "Quantity", "Amount"}};
    default: return std::nullopt;
  }
}

// The custom detail report: rows grouped as asked; the default, total
// only, is one row per transaction.
Profile CustomProfile(const Query& q) {
  // A rowsBy value that matches none of these names, an empty one included, leaves the report
  // ungrouped.
  const std::string& by = q.rowsBy;
  Group g = by == "Account" ? Group::Account
            : by == "Customer" || by == "Vendor" || by == "Employee" || by == "Payee" || by == "Name" ? Group::Entity
            : by == "Item" || by == "ItemType" || by == "ItemDetail" ? Group::Item
            : by == "Class"   ? Group::Class
            : by == "SalesRep" ? Group::Rep
            : by == "TxnType" ? Group::TxnType
                              : Group::None;
  // The grouping decides the row. An account needs each posting, an item needs the split lines,
  // and the other groupings read one row per transaction, falling back to the transaction's own
  // fields.
  Unit u = g == Group::Account ? Unit::Posting : g == Group::Item ? Unit::Line : Unit::Txn;
  // The last value ties the closing total to the grouping, so an ungrouped custom report ends
  // without one. PickColumns can replace the columns listed here.
  return {u, g, Sign::Posted, Any, AnyLine, {"TxnType", "Date", "TxnNumber", "Name", "Memo", "Account", "Amount"}, g != Group::None};
}

// The tables are tried in turn and the first match wins. A kind found in none of them is laid out
// as the custom detail, so a new report kind needs a case in one of the tables.
Profile ProfileOf(int kind, const Query& q) {
  if (auto p = TxnProfile(kind)) return *p;
  if (auto p = PostingProfile(kind)) return *p;
  if (auto p = LineProfile(kind)) return *p;
  return CustomProfile(q);
}

// The transaction's own amount as posted: its header posting's.
Currency HeaderAmount(const Txn& t) {
  // A transaction can lack a header posting; the default Currency then stands in for its amount.
  const Posting* h = t.Header();
  return h ? h->amount : Currency();
}

// What a cell is read from: the row, the amount the row shows by the report's
// sign, the balance so far and the date the report ages to.
struct CellOf {
  // The members are references into the builder's data and the current row, so a CellOf must not
  // outlive the call of Cells that makes it.
  const Books& b;
  const Txn& t;
  const Posting* p;  // nullptr: the transaction's own row
  // The running balance already includes this row's amount, because Emit adds the amount before it
  // asks for the cells.
  Currency amount, running;
  const std::string& asOf;
};
using C = const CellOf&;

// Reads the posted amount, not the one turned by the report's sign, so the columns mean the same
// in each report. A posting of -25 leaves Debit empty and puts 25 under Credit; zero leaves both
// empty.
std::string DebitOrCredit(C c, bool debit) {
  Currency a = c.p ? c.p->amount : HeaderAmount(c.t);
  if (debit) return a.Raw() > 0 ? Money(a) : "";
  return a.Raw() < 0 ? Money(-a) : "";
}

// Days past due on the report's date; nothing before or on it.
std::string Aging(C c) {
  // A transaction without a due date ages from its own date.
  auto due = platform::OleDate::ParseIso(c.t.dueDate.empty() ? c.t.date : c.t.dueDate);
  auto asOf = platform::OleDate::ParseIso(c.asOf);
  // If either date cannot be read, the cell stays empty and the report goes on.
  if (!due || !asOf) return {};
  // Due on the 1st and aged to the 31st of the same month gives 30. On the due date the difference
  // is 0, which shows as an empty cell.
  long days = long(asOf->Value() - due->Value());
  return days > 0 ? platform::IntToText(days) : "";
}

// A column of the detail reports: its title, data type and value (none: the
// column stays empty).
struct Column {
  // The key used by the column lists, by requests and by SumCells, which picks the columns to
  // total by this text.
  const char* type;
  const char* title;
  const char* dataType;
  // A plain function pointer, so the lambdas in the table cannot capture anything and must read
  // all they need from CellOf.
  std::string (*value)(C);
};
// The order here does not affect a report, since columns are found by name. A lambda that would
// otherwise return const char* has to state std::string as its result, or it would not convert to
// the pointer type of value.
const Column kColumns[] = {
    {"TxnType", "Type", "STRTYPE", [](C c) { return c.t.type; }},
    {"Date", "Date", "DATETYPE", [](C c) { return c.t.date; }},
    {"TxnNumber", "Trans #", "STRTYPE", [](C c) { return platform::IntToText(c.t.number); }},
    {"RefNumber", "Num", "STRTYPE", [](C c) { return c.t.ref; }},
    {"Name", "Name", "STRTYPE", [](C c) { return c.t.entity; }},
    {"Memo", "Memo", "STRTYPE", [](C c) { return c.p && !c.p->memo.empty() ? c.p->memo : c.t.memo; }},
    {"Account", "Account", "STRTYPE", [](C c) { return c.p ? c.p->account : c.t.account; }},
    {"Class", "Class", "STRTYPE", [](C c) { return c.p && !c.p->cls.empty() ? c.p->cls : c.t.cls; }},
    {"ClearedStatus", "Clr", "STRTYPE",
     [](C c) -> std::string { return c.b.file.Cleared(c.t.id, "") == "Cleared" ? "X" : ""; }},
    {"SplitAccount", "Split", "STRTYPE", [](C c) { return c.p && !c.p->header ? c.t.account : c.t.Split(); }},
    {"Debit", "Debit", "AMTTYPE", [](C c) { return DebitOrCredit(c, true); }},
    {"Credit", "Credit", "AMTTYPE", [](C c) { return DebitOrCredit(c, false); }},
    {"Amount", "Amount", "AMTTYPE", [](C c) { return Money(c.amount); }},
    {"OpenBalance", "Open Balance", "AMTTYPE", [](C c) { return Money(c.t.openBalance); }},
    {"RunningBalance", "Balance", "AMTTYPE", [](C c) { return Money(c.running); }},
    {"TxnID", "Trans ID", "STRTYPE", [](C c) { return c.t.id; }},
    {"DueDate", "Due Date", "DATETYPE", [](C c) { return c.t.dueDate; }},
    {"Aging", "Aging", "INTTYPE", Aging},
    {"Item", "Item", "STRTYPE", [](C c) { return c.p ? c.p->item : std::string(); }},
    {"ItemDesc", "Item Description", "STRTYPE", [](C c) { return c.p ? c.p->desc : std::string(); }},
    {"Quantity", "Qty", "QUANTYPE",
     [](C c) -> std::string { return c.p && c.p->quantity != 0 ? Number(c.p->quantity) : ""; }},
    {"UnitPrice", "Sales Price", "AMTTYPE",
     [](C c) -> std::string { return c.p && c.p->rate.Raw() != 0 ? Money(c.p->rate) : ""; }},
    {"SalesRep", "Rep", "STRTYPE", [](C c) { return c.t.rep; }},
    {"ModifiedTime", "Entered/Last Modified", "DATETYPE", [](C c) { return c.t.modified; }},
    {"LastModifiedBy", "Last modified by", "STRTYPE", [](C) { return std::string("Admin"); }},
    {"PaidStatus", "Paid", "STRTYPE", [](C c) { return std::string(c.t.open ? "Unpaid" : "Paid"); }},
    {"OriginalAmount", "Original Amount", "AMTTYPE", [](C c) { return Money(c.t.amount); }},
    {"BillingStatus", "Billing Status", "STRTYPE", [](C c) { return c.p ? c.p->billable : std::string(); }},
    {"EstimateActive", "Active Estimate", "STRTYPE",
     [](C c) -> std::string { return c.t.type == "Estimate" ? (c.t.open ? "Active" : "Not active") : ""; }},
    {"Terms", "Terms", "STRTYPE", nullptr},
    {"Blank", "", "STRTYPE", nullptr},
};
// The result points into the static table, so the builder can keep it without owning it. Null
// tells the caller that the name is unknown.
const Column* FindColumn(std::string_view type) {
  for (const auto& c : kColumns)
    if (platform::IEquals(c.type, type)) return &c;
  if (platform::IEquals(type, "TxnId")) return FindColumn("TxnID");
  return nullptr;
}

// Serves a single report. Build appends to cols_, so a second call on the same object would repeat
// the columns. The books, query and definition are held by reference and must outlive it.
class DetailBuilder {
 public:
  DetailBuilder(const Books& b, const Query& q, const ReportDef& d) : b_(b), q_(q), d_(d), p_(ProfileOf(d.kind, q)) {
    // Ageing and the subtitle use the end of the period, or today's date when the query leaves the
    // end open.
    asOf_ = q.to.empty() ? q.today : q.to;
  }

  Answer Build() {
    // Must run first, because the headers, cells and subtotals all walk cols_. A name that comes
    // back means the request fails before any row is collected.
    if (auto missing = PickColumns())
      return Error(3110, "The column \"" + *missing + "\" is not a column of the report \"" + std::string(d_.tag) + "\".");
    Ret ret(q_, d_.title);
    ret.cols.push_back({"", "Blank", "STRTYPE"});
    // Starts at 1 because cols_[0] is a null placeholder for the label column, whose header is
    // pushed just above.
    for (std::size_t i = 1; i < cols_.size(); ++i) ret.cols.push_back({cols_[i]->title, cols_[i]->type, cols_[i]->dataType});
    // The first six characters of the period text are cut off and replaced by the new opening. A
    // text shorter than six characters would make substr throw, so a change in PeriodText's
    // wording must be matched here.
    if (d_.kind == detail::UnpaidBills || d_.kind == detail::OpenInvoices) ret.subtitle = "As of " + PeriodText("", asOf_).substr(6);
    Emit(ret, Collect());
    return ret.Finish();
  }

 private:
  // The rows of each group, the groups in order of their names.
  using Groups = std::vector<std::pair<std::string, std::vector<Row>>>;

  // The amount follows the report's sign, while debit and credit gather posted amounts, both as
  // positive figures.
  struct Sums {
    Currency amount, debit, credit, open;
    void Add(const Sums& o) {
      amount += o.amount;
      debit += o.debit;
      credit += o.credit;
      open += o.open;
    }
  };

  // The report's columns, or the custom detail's in the order asked; the
  // name of one that is no column of the detail reports.
  std::optional<std::string> PickColumns() {
    std::vector<std::string> types;
    // Requested columns count only for the custom detail; the other reports keep their fixed
    // layout and ignore the list. A column asked for twice appears twice.
    if (d_.kind == detail::CustomTxnDetail && !q_.includeColumns.empty()) types = q_.includeColumns;
    else types.assign(p_.columns.begin(), p_.columns.end());
    for (const auto& type : types) {
      auto c = FindColumn(type);
      // Stops at the first unknown name. The columns added so far stay in cols_, which does no
      // harm as Build ends with the error.
      if (!c) return type;
      cols_.push_back(c);
    }
    return std::nullopt;
  }

  // One walk over the transactions: each row into its group.
  Groups Collect() const {
    Groups groups;
    // Holds positions, not pointers, since adding a group can move the vector's contents. Keys
    // that ILess treats as equal share a group, titled with the spelling met first.
    std::map<std::string, std::size_t, platform::ILess> at;
    auto add = [&](const std::string& key, Row r) {
      auto it = at.find(key);
      if (it == at.end()) {
        it = at.emplace(key, groups.size()).first;
        groups.push_back({key, {}});
      }
      groups[it->second].second.push_back(r);
    };
    for (const auto& t : b_.txns) {
      // A transaction must pass the period, the query's filters and the report's own test; only
      // then are its lines looked at.
      if (!q_.InPeriod(t.date) || !q_.PassesTxn(b_, t) || !p_.txn(b_, t)) continue;
      // A report of whole transactions normally stops here with one row. At AllExceptSummary it
      // goes on to the lines below, so the split lines replace the transaction's row.
      if (p_.unit == Unit::Txn && q_.detailLevel != "AllExceptSummary") {
        add(KeyOf(t, nullptr), {&t, nullptr});
        continue;
      }
      // Becomes true once a line of this transaction is accepted, so the summary keeps the first
      // line that passes the filters, not simply the first line.
      bool any = false;
      for (const auto& p : t.lines) {
        if (!Shows(t, p, any)) continue;
        any = true;
        add(KeyOf(t, &p), {&t, &p});
      }
    }
    // Group keys are unique under the same comparison, so an unstable sort cannot change the
    // result. Rows inside a group keep the order of the books.
    if (p_.group != Group::None) std::sort(groups.begin(), groups.end(), [](auto& a, auto& c) { return platform::ILess()(a.first, c.first); });
    // Comparing the length before the text puts plain numbers in numeric order without parsing
    // them: 99 comes before 100, where text order alone would reverse them. Equal numbers keep the
    // order of the books.
    if (d_.kind == detail::MissingChecks)
      for (auto& g : groups)
        std::stable_sort(g.second.begin(), g.second.end(), [](const Row& a, const Row& c) {
          return std::make_pair(a.t->ref.size(), a.t->ref) < std::make_pair(c.t->ref.size(), c.t->ref);
        });
    return groups;
  }

  // Whether a posting of a transaction the report takes is a row of its own,
  // by the report's lines, the query's line filters and the detail level (a
  // summary of split lines shows a transaction's first line only).
  bool Shows(const Txn& t, const Posting& p, bool shownBefore) const {
    const std::string& level = q_.detailLevel;
    // A missing line test accepts the posting.
    if (p_.line && !p_.line(b_, t, p)) return false;
    if (q_.HasLineFilter() && !q_.PassesPosting(b_, t, p)) return false;
    if (p_.unit == Unit::Txn && p.header) return false;
    // In ledgers and registers the summary keeps the header postings and drops the split lines.
    if (level == "SummaryOnly" && !p.header && p_.unit == Unit::Posting) return false;
    // The opposite choice: the split lines stay and the header, which stands for the transaction
    // as a whole, is left out.
    if (level == "AllExceptSummary" && p.header) return false;
    if (level == "SummaryOnly" && p_.unit == Unit::Line && shownBefore) return false;
    return true;
  }

  // Each group its text row, its rows with their running balance and its
  // subtotal, then the report's total.
  void Emit(Ret& ret, const Groups& groups) const {
    const bool grouped = p_.group != Group::None;
    Sums grand;
    for (const auto& [key, rows] : groups) {
      // Only the printed name is replaced; the key itself stays empty, so the group keeps its
      // sorted place.
      const std::string name = key.empty() ? EmptyGroup() : key;
      if (grouped) ret.Text(name);
      // Created anew for each group, so the running balance starts again from nothing under each
      // heading.
      Sums sums;
      for (const auto& r : rows) {
        Currency a = AmountOf(r);
        // Added before the cells are built, so a row's balance includes the row itself: amounts of
        // 100 and then -40 show balances of 100 and 60.
        sums.amount += a;
        sums.open += r.t->openBalance;
        // Taken separately from the row's amount, which may have been turned by the report's sign;
        // debit and credit must follow the posting.
        Currency posted = r.p ? r.p->amount : HeaderAmount(*r.t);
        // A posting of -40 raises the credit sum by 40, and a zero amount falls into the else
        // branch without changing anything.
        if (posted.Raw() > 0) sums.debit += posted;
        else sums.credit -= posted;
        ret.Data(RowTypeOf(r.t->entityType), r.t->entity, Cells(r, a, sums.amount));
      }
      grand.Add(sums);
      if (grouped) ret.Subtotal(SumCells("Total " + name, sums));
    }
    // An ungrouped report with a total prints it even when no row was found, while a grouped one
    // without groups prints none.
    if (p_.total && (!groups.empty() || !grouped)) ret.Total(SumCells("TOTAL", grand));
  }

  // The title for rows whose key is empty. Entity, Job and TxnType share the default.
  std::string EmptyGroup() const {
    switch (p_.group) {
      case Group::Rep: return "No sales rep";
      case Group::Item: return "No item";
      case Group::Class: return "Unclassified";
      case Group::Account: return "No account";
      default: return "No name";
    }
  }

  // The posting is null for a transaction's own row, so cases that read the line need a fallback:
  // the transaction's account or class, or an empty key for items.
  std::string KeyOf(const Txn& t, const Posting* p) const {
    switch (p_.group) {
      case Group::None: return {};
      case Group::Account: return p ? p->account : t.account;
      case Group::Entity: return t.entity;
      case Group::Item: return p ? p->item : std::string();
      case Group::Rep: return t.rep;
      // A vendor's bill with a line for a customer goes under that customer. Without one, the
      // transaction's name counts only if it is a customer, and otherwise the key is empty.
      case Group::Job: return p && !p->customer.empty() ? p->customer : t.entityType == "Customer" ? t.entity : std::string();
      case Group::Class: return p && !p->cls.empty() ? p->cls : t.cls;
      case Group::TxnType: return t.type;
    }
    return {};
  }

  // A transaction's own row spans several accounts, so the natural sign has no single account to
  // go by and is treated like the posted one. With postings, the account of each row decides.
  Currency AmountOf(const Row& r) const {
    if (!r.p) {
      if (p_.sign == Sign::Credit) return -HeaderAmount(*r.t);
      return r.t->amount;
    }
    switch (p_.sign) {
      case Sign::Posted: return r.p->amount;
      case Sign::Credit: return -r.p->amount;
      case Sign::Natural: return Natural(b_.AccountType(r.p->account), r.p->amount);
    }
    return r.p->amount;
  }

  // Positions match cols_, and position 0 stays empty because the label column is filled only in
  // subtotal and total rows.
  std::vector<std::string> Cells(const Row& r, Currency amount, Currency running) const {
    std::vector<std::string> out(cols_.size() + 1);
    const CellOf of{b_, *r.t, r.p, amount, running, asOf_};
    for (std::size_t i = 1; i < cols_.size(); ++i)
      if (cols_[i]->value) out[i] = cols_[i]->value(of);
    return out;
  }

  // Only the summable columns are filled. The balance column repeats the amount sum, which for a
  // group equals the balance on its last row.
  std::vector<std::string> SumCells(const std::string& label, const Sums& s) const {
    std::vector<std::string> out(cols_.size() + 1);
    out[0] = label;
    for (std::size_t i = 1; i < cols_.size(); ++i) {
      // A string_view makes the comparisons below compare text; comparing the raw pointers would
      // not.
      std::string_view type = cols_[i]->type;
      if (type == "Amount") out[i] = Money(s.amount);
      else if (type == "Debit") out[i] = Money(s.debit);
      else if (type == "Credit") out[i] = Money(s.credit);
      else if (type == "OpenBalance") out[i] = Money(s.open);
      else if (type == "RunningBalance") out[i] = Money(s.amount);
    }
    return out;
  }

  // The three references are borrowed from the caller of DetailReport, which holds them for the
  // whole call.
  const Books& b_;
  const Query& q_;
  const ReportDef& d_;
  Profile p_;
  std::vector<const Column*> cols_ = {nullptr};  // cols_[i] is column i + 1; column 1 the label
  std::string asOf_;
};

}  // namespace

// A fresh builder for each call keeps columns and profile from carrying over between reports.
Answer DetailReport(const Books& b, const Query& q, const ReportDef& d) { return DetailBuilder(b, q, d).Build(); }

}  // namespace QbSim::reports
