#pragma once
// The query requests of populate and refresh, what is read back from their
// answers, and the one loop that reads a table in iterator blocks. The
// request text of a table follows from its QuerySpec alone (plus the
// session's version for the version-gated elements). The loop serves the
// database library's populate and the background loader alike: what differs
// between them (the errors they raise, the trace of the first block, how a
// block reaches the writer) comes in as parameters.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace Pavimo60 {
class xmlBldr;
}

namespace PavimoDB60 {

class QBTable;

// QuickBooks refused or broke off a load: an error status, an answer that
// cannot be read, or an iterator that stopped making progress. The
// description names the table and the block.
constexpr platform::ErrNum kErrQuickBooksAnswer = platform::kComponentErrorBase + 3001;
// A history row matched the table but holds no time of its last update.
constexpr platform::ErrNum kErrHistoryWithoutDate = platform::kComponentErrorBase + 3002;

// Table values with a rule of their own.
namespace tbl {
constexpr std::int32_t kEntity = 45;
}  // namespace tbl

// What the requests of one table are built from.
struct QuerySpec {
  std::int32_t table = 0;   // voEnumTableName
  std::string key;          // its catalogue key ("Invoice", "Items")
  std::string rowName;      // the row's display name
  std::string tableName;    // the database table the writer fills
  std::string requestName;  // "InvoiceQueryRq"
  // Records per iterator block, the catalogue's; 0: the table comes whole.
  std::int32_t blockSize = Pavimo60::kBlockRecords;
  bool isTxn = false, hasLineItems = false, hasLinkedTxns = false, hasDataExts = false;
  // The version the linked transactions may be asked from (the catalogue's linkedTxnsFrom).
  platform::Currency linkedTxnsFrom;
  // The element that asks for its lines where it is not IncludeLineItems
  // (the catalogue's linesElement); empty: none.
  std::string linesElement;
  bool online = false;
  platform::OleDate startTxnDate, endTxnDate;
  // The same requests (the session's version aside).
  bool operator==(const QuerySpec&) const = default;
};

// The catalogue key of a table value: its text in the table-name enumeration
// without spaces; empty for a value the enumeration does not hold.
std::string CatalogueKey(std::int32_t table);
// The query of a table as its catalogue row gives it (request, block size)
// and its QBTable row the switches.
QuerySpec MakeQuerySpec(std::int32_t table, const QBTable& row, bool online, platform::OleDate startTxnDate,
                        platform::OleDate endTxnDate);

// Whether a full load may use the count request and iterator blocks, and
// whether the table's master collection is switched to custom fields. Both
// compare the session's version as a number (10.0 is above 2.0).
bool UsesIteratorBlocks(platform::Currency sessionVersion, bool online);
bool IncludesDataExtensions(platform::Currency sessionVersion);

enum class PopulateRequest {
  Single,    // every record in one answer
  Count,     // the number of records only
  Start,     // the first block of an iterator
  Continue,  // a further block of the iterator named by iteratorId
};
// Writes a whole request (NewClear to the closing of the query element) into
// the builder; NewSendRequest sends it.
void WritePopulateRequest(Pavimo60::xmlBldr& b, const QuerySpec& q, PopulateRequest kind,
                          std::string_view iteratorId = {});
// The refresh request: the records modified from `from` to `to`.
void WriteRefreshRequest(Pavimo60::xmlBldr& b, const QuerySpec& q, platform::OleDate from, platform::OleDate to);

struct QueryAnswer;

// Sends the request in the builder; raises when the answer cannot be read or
// holds no query response. `what` names the request in that error.
QueryAnswer SendQuery(Pavimo60::xmlBldr& b, const QuerySpec& q, std::shared_ptr<pugi::xml_document>& doc,
                      const std::string& what);
// The number of records QuickBooks reports for the table (the count
// request); 0 when it cannot be read.
std::int32_t GetRecordCount(Pavimo60::xmlBldr& b, const QuerySpec& q);

// The first two exchanges of a table's block load, its count and its first
// block, read before the load itself begins: a loader that knows which
// table comes next reads them while the last table's rows still go to the
// server, which then need not stand idle while the next table's first
// answer is fetched and parsed. The load takes what QuickBooks answered, or
// the error met on the way, as if it had asked itself then.
struct BlocksAhead {
  QuerySpec spec;
  std::int32_t count = 0;
  std::shared_ptr<pugi::xml_document> first;
  std::exception_ptr error;  // the first block's exchange failed with it
  platform::OleDate startedAt;  // taken before the count was asked: the load's start
};
// Never raises: an error is kept for the load.
BlocksAhead ReadAhead(Pavimo60::xmlBldr& b, const QuerySpec& q, const std::string& firstBlockTrace);

// A table read in iterator blocks. The first block is written in overwrite
// mode, the others in append mode; the loop runs on while QuickBooks reports
// records remaining (not to the first count: records added meanwhile are
// read too, and a date range that holds fewer ends early).
struct BlockLoop {
  const QuerySpec* spec = nullptr;
  std::int32_t count = 0;       // the count request's answer (0: not known)
  std::string firstBlockTrace;  // the request log of the first block, or empty
  // The first block as read ahead (ReadAhead of the same spec), or none:
  // it is asked for then. The load takes its answer, so that no more than
  // one answer is held at a time.
  BlocksAhead* ahead = nullptr;
  // Called for an answer whose status is neither success nor "no match"; it
  // raises the caller's error.
  std::function<void(const QueryAnswer&, std::int32_t block)> refuse;
  // Writes one block in `mode` (voEnumDatabaseMode): `current` records were
  // written before it, of `total`. True when a receiver cancelled.
  std::function<bool(const pugi::xml_document&, std::int32_t mode, std::int32_t total, std::int32_t current)>
      write;
};
enum class BlocksEnd {
  Complete,
  Cancelled,
  NoRecords,  // the first block matched nothing: nothing was written
};
BlocksEnd LoadInBlocks(Pavimo60::xmlBldr& b, const BlockLoop& loop);

// The query-response element of an answer, read by attribute name (QuickBooks
// puts requestID first when the request had one, so positions would shift).
struct QueryAnswer {
  pugi::xml_node response;  // empty when the answer has none
  std::int32_t statusCode = 0;
  std::string severity, message;
  std::optional<std::int64_t> retCount, remaining;
  std::string iteratorId;
  std::int32_t records = 0;  // the record elements it holds
  // Any status but 0 and 1 ("no match"): the answer is not the whole of what
  // was asked (a 500 included, which QuickBooks marks a warning).
  bool Failed() const;
};
QueryAnswer ReadQueryAnswer(const pugi::xml_document& doc);

}  // namespace PavimoDB60
