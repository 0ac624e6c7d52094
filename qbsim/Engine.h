#pragma once
// Request handling of the simulated QuickBooks (library-internal): the
// envelope, the request families and the statuses QuickBooks answers with.
#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qbsim/CompanyFile.h"

namespace QbxmlTemplates {
struct LayoutField;
}

namespace QbSim {

// What a query's answer keeps of each record.
struct Shape {
  bool txn = false;
  bool includeLines = false;
  bool includeLinked = false;
  std::vector<std::string> owners;      // OwnerID values: DataExtRet kept for these
  std::vector<std::string> retElements; // IncludeRetElement: only these children
  bool fullNames = false;               // an entity query: every name comes with its FullName
};

// How the rows of an answer are written: a stored record in its shape, or
// one of the summary forms of the queries that answer from other tables.
enum class Render { Record, Transaction, ToDeposit, DataExtDef, ListDeleted, TxnDeleted };

struct Iterator {
  std::vector<std::int64_t> rowids;
  std::size_t pos = 0;
  Shape shape;
  Render render = Render::Record;
};

// Per session: its iterators (an iteratorID is valid only in its session).
struct SessionState {
  std::map<std::string, Iterator> iterators;
};

// The records of an answer, written straight into the response once its
// attributes are there: an answer of a block of records is then copied out of
// the company file once, rather than built apart and copied in.
struct AnswerRecords {
  std::vector<std::int64_t> rowids;
  Shape shape;
  Render render = Render::Record;
};

struct Answer {
  int code = 0;
  std::string severity = "Info";
  std::string message = "Status OK";
  std::optional<std::int64_t> retCount, remaining;
  std::string iteratorID;
  std::string body;
  std::optional<AnswerRecords> records;  // written after the body (Engine::WriteRecords)
  bool IsError() const { return severity == "Error"; }
};
Answer Error(int code, std::string message);
Answer NoMatch();
std::string StatusMessageFor(int code);
// Refuses the whole request as QuickBooks does text that its DTD does not
// take (kRequestParseFailed).
[[noreturn]] void ParseFailed();
// Whether a query asks to continue or stop an iterator it started.
bool IsContinue(pugi::xml_node rq);

class Engine {
 public:
  Engine(CompanyFile& file, SessionState& session) : file_(file), session_(session) {}
  // One request document in, one response document out. Raises
  // kRequestParseFailed for text that is not a qbXML request of a version
  // this QuickBooks supports.
  // statusFault forces the status of the first response (the fault plan).
  std::string Process(const std::string& request, bool subscription,
                      const Fault* statusFault = nullptr);

  // Library-internal pieces shared with the writers.
  Answer Dispatch(pugi::xml_node rq, const std::string& name);
  Answer Query(pugi::xml_node rq, const std::vector<const TypeInfo*>& types);
  Answer Add(pugi::xml_node rq, const TypeInfo& type);
  Answer Mod(pugi::xml_node rq, const TypeInfo& type);
  Answer ListDel(pugi::xml_node rq);
  Answer TxnDel(pugi::xml_node rq);
  Answer TxnVoid(pugi::xml_node rq);
  Answer DeletedQuery(pugi::xml_node rq, bool list);
  Answer SingleQuery(pugi::xml_node rq, const std::string& name);
  Answer CompanyActivityQuery(pugi::xml_node rq);
  Answer ClearedStatusMod(pugi::xml_node rq);
  Answer HostQuery();
  Answer ReportQuery(pugi::xml_node rq, const std::string& name);
  Answer TransactionQuery(pugi::xml_node rq);
  Answer DataExtDefQuery(pugi::xml_node rq);
  Answer DataExtDefAdd(pugi::xml_node rq);
  Answer DataExtDefMod(pugi::xml_node rq);
  Answer DataExtDefDel(pugi::xml_node rq);
  Answer DataExtWrite(pugi::xml_node rq, bool del);
  Answer Subscription(pugi::xml_node rq, const std::string& name);
  // A record given another type of its list, as QuickBooks' edit windows
  // do it (no request of qbXML does): the answer's body is the record as stored.
  Answer ChangeType(const std::string& listId, const std::string& newType);

  // For callers of Dispatch outside Process: the clock and the edition now.
  void Refresh();
  // Appends the record `xml` to `out` as the shape asks for it.
  void ShapeRecord(std::string& out, std::string_view xml, const Shape& shape);
  std::string Country() { return country_; }
  bool Online() const { return online_; }

 private:
  // A request family answered by its request's name: its handler.
  struct Family {
    const char* request;
    Answer (*handle)(Engine&, pugi::xml_node rq, const std::string& name);
  };
  static const Family kFamilies[];
  Answer ToDepositQuery(pugi::xml_node rq);
  Answer EntityQuery(pugi::xml_node rq, std::vector<const TypeInfo*> types);

  // The rows a query found (rowids of the table its render reads), answered
  // as its metaData, iterator and MaxReturned ask: the count alone, the
  // records, or the first block of an iterator.
  Answer Page(pugi::xml_node rq, std::vector<std::int64_t> rowids, const Shape& shape, Render render);
  Answer ContinueIterator(pugi::xml_node rq);
  // Gives the answer the records from..from+count of `rowids`, which
  // WriteRecords appends to a response.
  void Emit(Answer& a, const std::vector<std::int64_t>& rowids, std::size_t from, std::size_t count,
            const Shape& shape, Render render);
  void WriteRecords(std::string& out, const AnswerRecords& records);

  CompanyFile& file_;
  SessionState& session_;
  std::string country_ = "US";
  bool online_ = false;
  std::int64_t now_ = 0;
};

// Whether a list name is in use within the type's group (names, items, or
// the type alone) by a record other than `exceptId`.
bool NameTaken(CompanyFile& file, const TypeInfo& type, const std::string& fullName, const std::string& exceptId);
// What QuickBooks gives a new list record of the type beside what its body
// held: the full name and level of a record at the top of its list, a
// customer's and a vendor's balances at nothing, a customer's job status, a
// price level's kind; only the fields the type's layout has.
void FillNewListRecord(pugi::xml_node ret, const TypeInfo& type, const std::string& country);

// Where a modified list record now stands: its full name and level under
// the parent its ParentRef names (its Name alone at the top), set in `ret`
// with the parent's current name. `refused` when the parent is the record
// itself or one of its own sub-records; none when the parent is not found.
struct Placement {
  std::string oldFullName, fullName;
  int oldSublevel = 0, sublevel = 0;
  bool refused = false;
};
std::optional<Placement> PlaceListRecord(CompanyFile& file, pugi::xml_node ret, const CompanyFile::Row& before);
// Moves the sub-records of a placed record along (their full names, their
// parents' names and their levels), stores them with their TimeModified as it
// was, and gives their new names by ID.
std::map<std::string, std::string> MoveSubRecords(CompanyFile& file, const TypeInfo& type, const Placement& p);
// The longest full name a sub-record of a placed record takes when it moves
// along (empty when it has none, or none moves).
std::string LongestMovedName(CompanyFile& file, const TypeInfo& type, const Placement& p);
// Gives every reference to one of the records (by ID) its new name, in the
// records of the file and in the company and preferences records, leaving
// their TimeModified as it was.
void CarryListNames(CompanyFile& file, const std::map<std::string, std::string>& names);

// The first and last day (yyyy-mm-dd) of a qbXML date macro seen from `now`;
// false for All and names it does not know.
bool MacroRange(std::string_view macro, std::int64_t now, std::string& from, std::string& to);
// A report answer computed from the company's records (ReportAnswers.cpp).
Answer ComputedReport(CompanyFile& file, pugi::xml_node rq, const std::string& request,
                      const std::string& reportType, std::int64_t now);
// Payables (Payables.cpp): the total-balance filter of a name query, applied
// to the records it found, and a payee's open bills and credits.
void FilterByTotalBalance(CompanyFile& file, pugi::xml_node rq, std::vector<std::int64_t>& rowids);
Answer BillToPayQuery(CompanyFile& file, pugi::xml_node rq);

// A US company answers in the US layout; every other edition (Canada, the
// UK, Australia) in the non-US layout, as the sync databases made for them
// are built from the non-US templates.
bool IsUSEdition(const std::string& country);
// How a company of the country spells a field of the non-US layout: a UK or
// Australian address has a County where the Canadian one has a Province, a
// UK employee a NiNumber where a Canadian one has a SIN, an Australian one no
// identity number at all (empty).
std::string_view CountryFieldName(std::string_view layoutName, const std::string& country);
// The response layout of a record ("VendorRet") in a company of the country.
const QbxmlTemplates::LayoutField* RecordLayout(std::string_view retName, const std::string& country);
// The same from the layouts of the company's own edition alone (and those a
// test added): nullptr for a record QuickBooks of that edition does not keep.
const QbxmlTemplates::LayoutField* EditionRecordLayout(std::string_view retName, const std::string& country);
// A record's layout among those a test added (ExtraLayout); nullptr when none.
const QbxmlTemplates::LayoutField* ExtraRecordLayout(std::string_view retName);
// Orders the children of a Ret element as QuickBooks writes them.
void OrderRecord(pugi::xml_node ret, const std::string& country);
// The field of a layout an element of that name stands for (a repeating
// sub-record's layout name ends in "Ret"); nullptr when the layout has none.
const QbxmlTemplates::LayoutField* LayoutChild(const QbxmlTemplates::LayoutField& layout, std::string_view wire,
                                               const std::string& country);
// Whether the response layout of a record ("VendorRet") holds a field; true
// when no layout is known.
bool LayoutHasField(std::string_view retName, std::string_view field, const std::string& country);
// The longest text QuickBooks of the edition (desktop, else online) takes in
// a field, as its layout line gives it; none where the layout sets none.
std::optional<int> MaxTextLength(const QbxmlTemplates::LayoutField& field, bool online);
// QuickBooks refuses a record holding a text longer than its field takes
// (status 3070): the refusal for the first such text of `ret`, none when
// every text fits. A text `before` holds at the same place unchanged (a
// modify's untouched fields) is not checked again.
std::optional<Answer> RefuseTooLong(pugi::xml_node ret, pugi::xml_node before, const std::string& country, bool online);
// The refusal of a text too long for the element it was given in.
Answer TooLong(std::string_view element, const std::string& text);
// The same for one text of a field (`element` its name in the message).
std::optional<Answer> RefuseTooLong(const QbxmlTemplates::LayoutField& field, std::string_view element,
                                    const std::string& text, bool online);

}  // namespace QbSim
