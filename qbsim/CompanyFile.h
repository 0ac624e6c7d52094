#pragma once
// A company file of the simulated QuickBooks: an SQLite database holding the
// host record, the company and preferences records, every list and
// transaction record as its qbXML Ret element (with the fields queries
// filter on kept in indexed columns), the deleted-object log, canned report
// answers, subscriptions and the fault plan.
#include <pugixml.hpp>

#include <cstdint>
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
  // transactions and lines.
  std::string NextId(bool list, std::int64_t now);
  std::int64_t NextTxnNumber();

  // Stores (inserts or replaces by ID) one Ret element. QuickBooks keeps a
  // customer's and a vendor's balance itself: every store of a receivables or
  // payables transaction moves its name's Balance (and the TotalBalance of a
  // job and each customer above it) by the change of the transaction's open
  // amount, and a job moved to another parent carries its TotalBalance along,
  // without touching the name's TimeModified or EditSequence. Records read
  // in as QuickBooks answered them (an imported response) already hold their
  // balances: AsGiven stores them as they are.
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
  // Removes a record; a transaction's open amount leaves its name's balance,
  // a job's TotalBalance its parents'.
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
  // The balances `old` (the stored record, if any) and `now` (the record to be
  // stored, none for a removal) leave to the names they stand on.
  void KeepBalances(const std::optional<Row>& old, pugi::xml_node now, std::string_view type);
  // Adds `delta` to the TotalBalance of the name and each customer above it,
  // and to the name's own Balance when `own`.
  void AddToBalances(std::string id, std::int64_t delta, bool own);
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
std::string Serialize(pugi::xml_node n);
// A stored transaction (its Ret text) in the summary form the query of all
// transactions answers with; empty when the text does not parse.
std::string TransactionSummaryOf(const std::string& type, const std::string& text);

}  // namespace QbSim
