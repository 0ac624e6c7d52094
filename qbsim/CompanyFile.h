#pragma once
// A company file of the simulated QuickBooks: an SQLite database holding the
// host record, the company and preferences records, every list and
// transaction record as its qbXML Ret element (with the fields queries
// filter on kept in indexed columns), the deleted-object log, canned report
// answers, subscriptions and the fault plan.
#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbsim/QbSim.h"
#include "qbsim/Sqlite.h"
#include "qbsim/Types.h"

namespace QbSim {

// Times as QuickBooks writes them: local wall-clock time followed by the
// zone's standard offset (also while daylight saving is in force).
std::string FormatDateTime(std::int64_t unixSeconds);
std::string FormatDate(std::int64_t unixSeconds);
// "yyyy-mm-dd", "yyyy-mm-ddThh:mm:ss" (local time) or with an offset.
// endOfDay makes a date alone stand for its last second.
std::optional<std::int64_t> ParseDateTime(std::string_view text, bool endOfDay = false);
std::int64_t NowSeconds();

// Fields of a stored record that queries filter on.
struct RecordIndex {
  std::string id, type, group, name, refNumber, txnDate;
  std::string entityId, entityName, accountId, accountName, parentId;
  std::optional<int> active, paid;
  std::int64_t created = 0, modified = 0;
};
RecordIndex IndexRecord(pugi::xml_node ret, const TypeInfo& type);

class CompanyFile {
 public:
  // The thread's connection to the file (one per thread and file). Raises
  // kCompanyFileNotFound when the file is missing or not a company file.
  static std::shared_ptr<CompanyFile> Open(const std::string& path);
  // Creates the file with its schema; raises when it exists.
  static std::shared_ptr<CompanyFile> Create(const std::string& path);

  Db& db() { return *db_; }
  const std::string& Path() const { return path_; }

  HostInfo Host();
  void SetHost(const HostInfo& h);
  std::string Single(std::string_view name);  // "Company", "Preferences": the Ret xml
  void SetSingle(std::string_view name, const std::string& xml);

  // Next identifier: "80000001-1232328070" for lists, "1A-1232328070" for
  // transactions and lines: a counter and the time `now`, moved by the
  // file's ID seconds.
  std::string NextId(bool list, std::int64_t now);
  // The seconds the file's IDs stand from their records' times from now on
  // (0 when never set): two files that count their records alike on one
  // clock give other IDs when these differ.
  void SetIdSeconds(std::int64_t seconds);
  std::int64_t NextTxnNumber();

  // Stores (inserts or replaces by ID) one Ret element. QuickBooks keeps the
  // balances of its customers, vendors and accounts itself, without touching
  // their TimeModified or EditSequence: every store of a transaction moves
  // what it leaves on them by the change since its last store. A receivables
  // or payables transaction leaves its open amount on its name's Balance (and
  // on the TotalBalance of a job and each customer above it), a journal line
  // on receivables or payables its amount on the name it names, and every
  // transaction its postings on the Balance of each account it posts to (and
  // on the TotalBalance of the account and each one above it), debits
  // positive on asset and expense accounts, credits on the others. A job or
  // sub-account moved to another parent carries its TotalBalance along.
  // Records read in as QuickBooks answered them (an imported response)
  // already hold their balances: AsGiven stores them as they are and counts
  // what they leave from there.
  // So are the quantities it keeps on its inventory items (Inventory.cpp):
  // a purchase, sale, adjustment or build moves the quantity on hand and the
  // average cost of the items on its lines, an open purchase or sales order
  // their quantity on order or on sales order, the items left unmodified.
  enum class Balances { Kept, AsGiven };
  void Put(pugi::xml_node ret, const TypeInfo& type, Balances balances = Balances::Kept);
  void PutText(const std::string& xml, const TypeInfo& type);
  struct Row {
    std::int64_t rowid = 0;
    std::string id, type, name, xml;
    std::int64_t modified = 0, created = 0;
  };
  std::optional<Row> ById(std::string_view id);
  std::optional<Row> ByName(std::string_view fullName, const std::vector<const TypeInfo*>& types);
  // Removes a record; what a transaction left on the balances leaves them,
  // a job's or sub-account's TotalBalance its parents', its stock its items.
  void Remove(std::string_view id);
  // The fund a payment waiting for deposit is answered with
  // (ReceivePaymentToDepositRet); key: the TxnID, for an invoice's payment
  // line the TxnID, "/" and the TxnLineID. Empty when none.
  std::string FundSummary(std::string_view key);
  void LogDeleted(bool list, const std::string& delType, const std::string& id,
                  const std::string& nameOrRef, std::int64_t created, std::int64_t deleted);

  // Cleared status of a transaction (lineId empty) or one of its lines;
  // "NotCleared" until one is set.
  void SetCleared(std::string_view txnId, std::string_view lineId, std::string_view status);
  std::string Cleared(std::string_view txnId, std::string_view lineId);

  std::string Meta(std::string_view key);
  void SetMeta(std::string_view key, std::string_view value);

 private:
  CompanyFile(std::string path, std::unique_ptr<Db> db);
  void EnsureIndexes();
  // The row written as it stands, nothing else changed.
  void Store(pugi::xml_node ret, const TypeInfo& type);
  // What a transaction leaves on the balances QuickBooks keeps, by the ListID
  // of the name or account holding each, in ten-thousandths as that record
  // shows it.
  using Shares = std::map<std::string, std::int64_t>;
  // Moves the balances by what the transaction `id` leaves now (`now`, the
  // record to be stored; none for a removal) against what it left when last
  // stored, and keeps the new shares; `apply` false keeps them alone.
  void KeepBalances(const std::string& id, pugi::xml_node now, const TypeInfo& type, bool apply);
  // The shares of a transaction's postings in its accounts' balances, and of
  // its journal lines in the balances of the names they name
  // (AccountBalances.cpp).
  void AddPostingShares(pugi::xml_node ret, const TypeInfo& type, Shares& shares);
  // A job or sub-account under another parent (or gone, `now` none) takes its
  // TotalBalance from the records above it to those above its new place.
  void MoveTotals(const std::optional<Row>& old, pugi::xml_node now);
  // Adds `delta` to the TotalBalance of the record and each one above it,
  // and to the record's own Balance when `own`.
  void AddToBalances(std::string id, std::int64_t delta, bool own);
  // Inventory.cpp: whether a transaction type moves stock; what `old` and
  // `now` (none for a removal) move on the items of their lines, put on
  // those items; one item's move (quantities in hundred-thousandths, values
  // in money: `atAverage` of `onHand` goes at the item's average cost).
  static bool MovesStock(std::string_view type);
  void KeepQuantities(const std::optional<Row>& old, pugi::xml_node now, std::string_view type);
  void MoveStock(const std::string& itemId, std::int64_t onHand, std::int64_t atAverage, double value,
                 std::int64_t onOrder, std::int64_t onSalesOrder);
  double AverageCostOf(std::string_view itemId);
  void IndexDeposits(pugi::xml_node ret, const TypeInfo& type, const std::string& id);
  std::string path_;
  std::unique_ptr<Db> db_;
};

// A new company file with its host, company and preferences records.
std::shared_ptr<CompanyFile> CreateCompanyFile(const std::string& path, const HostInfo& host,
                                               const std::string& companyName, bool sample);

// Text of a node's pcdata as QuickBooks reads request text.
std::string NodeText(pugi::xml_node n);
std::string ChildValue(pugi::xml_node n, std::string_view name);
// A qbXML boolean as QuickBooks reads it, written "true" or "1" (the library
// writes the flat lists' flags as "1"), any case, blanks around.
bool IsTrueText(std::string_view v);
std::string Serialize(pugi::xml_node n);
// A stored transaction (its Ret text) in the summary form the query of all
// transactions answers with; empty when the text does not parse.
std::string TransactionSummaryOf(const std::string& type, const std::string& text);

}  // namespace QbSim
