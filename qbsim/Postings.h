#pragma once
// How a transaction posts to the accounts (double entry, debits positive):
// the one model that the reports read the books by and that the account
// balances the company file keeps follow, so a balance sheet and the
// accounts' Balance agree. Item lines post through the item's income,
// expense, cost or asset account; the header posting of a transaction (its
// receivables, payables, bank or card account) is what balances its lines.
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/Currency.h"

namespace QbSim {

// What a stored record's element says: the full name of the reference
// `ref`, and the quantity `name` (0 where there is none).
std::string RefName(pugi::xml_node n, const char* ref);
double Quantity(pugi::xml_node n, const char* name);

// An account as a transaction names it: its ListID where a reference gives
// one, and its full name.
struct AccountKey {
  std::string id, name;
};

// One amount posted to an account by a transaction (debit positive).
struct Posting {
  std::string account;    // full name
  std::string accountId;  // ListID, where known
  platform::Currency amount;
  std::string item, desc, cls, memo, customer;  // the line's item, class, memo and job
  std::string entityId;  // the name a journal line names (its ListID)
  double quantity = 0;
  platform::Currency rate;
  std::string billable;  // the line's BillableStatus
  bool header = false;   // the transaction's own account (receivables, payables, bank, card)
};

struct PostedTxn {
  std::string id, type, date, dueDate, ref, entity, entityId, entityType, memo, cls, rep, account;
  std::string created, modified, taxItem;
  std::int64_t number = 0;     // the transaction number QuickBooks shows (Trans #)
  bool posting = true;         // estimates and orders post nothing
  bool pending = false;
  bool open = false;           // an invoice, bill, charge or order still open
  platform::Currency amount;   // as the lists show it
  platform::Currency openBalance;
  platform::Currency tax;      // sales tax of a sale
  std::vector<Posting> lines;  // header postings first, then the lines
  bool Sale() const;
  bool Purchase() const;
  // The account on the other side of the header ("-SPLIT-" for several).
  std::string Split() const;
  const Posting* Header() const;
};

// The accounts an item posts to: on a sale, and on a purchase or an
// adjustment of its quantity. Empty where the item names none.
struct ItemAccounts {
  std::string type;  // the item's record type, "ItemInventory"
  AccountKey sale, buy;
};
ItemAccounts ItemAccountsOf(pugi::xml_node itemRet, std::string_view type);

// What the posting of a transaction needs to know of the lists.
class PostingLookup {
 public:
  virtual ~PostingLookup() = default;
  // The item a line's reference names; null when there is none.
  virtual const ItemAccounts* Item(pugi::xml_node itemRef) = 0;
  // "Customer", "Vendor", ... of the name a reference names; empty when unknown.
  virtual std::string EntityType(pugi::xml_node entityRef) = 0;
  // The account of that full name, and the first one of an account type;
  // an empty name when there is none.
  virtual AccountKey AccountNamed(const std::string& fullName) = 0;
  virtual AccountKey FirstAccountOfType(std::string_view accountType) = 0;
};

// The transaction a stored record (its Ret element) is, with its postings.
PostedTxn ReadTxn(pugi::xml_node ret, const std::string& type, PostingLookup& lookup);

// Account types whose balance QuickBooks shows positive when credited.
bool IsCreditNatured(std::string_view accountType);
// The sign that shows an account's balance as QuickBooks does.
platform::Currency Natural(std::string_view accountType, platform::Currency debit);

}  // namespace QbSim
