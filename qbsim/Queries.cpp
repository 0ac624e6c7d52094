// The queries the simulated QuickBooks answers in pages: list and
// transaction queries with their filters, the deleted-records and the
// every-transaction queries, and the iterators, MaxReturned and metaData that
// page their answers.
#include "qbsim/Engine.h"

#include <algorithm>
#include <random>
#include <set>
#include <variant>

#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;

namespace {

// Builds an ID of 32 random hexadecimal digits in braces, with dashes before digits 8, 12, 16 and
// 20 counted from zero, which gives groups of 8, 4, 4, 4 and 12. Each thread seeds its own
// generator once, so no lock is needed. Page names iterators with it.
std::string NewGuid() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789abcdef";
  std::string g = "{";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) g += '-';
    g += hex[rng() & 15];
  }
  return g + "}";
}

using Param = std::variant<std::string, std::int64_t>;

// Binds by position, starting at 1. The values must therefore be pushed in the order in which
// their question marks stand in the SQL text, a rule every filter below has to keep.
void BindAll(Stmt& s, const std::vector<Param>& ps) {
  int i = 1;
  for (auto& p : ps) {
    if (auto str = std::get_if<std::string>(&p)) s.Bind(i++, *str);
    else s.Bind(i++, std::get<std::int64_t>(p));
  }
}

// The clauses of a time range (`holder`'s From and To elements) on `column`,
// after the clauses already in `where`: a date alone in the To element stands
// for its last second. A time that is none is refused.
void TimeRange(pugi::xml_node holder, const char* fromName, const char* toName, const char* column,
               std::string& where, std::vector<Param>& ps) {
  if (!holder) return;
  if (auto f = xml::Child(holder, fromName)) {
    // The clause starts with AND, so `where` must already hold a WHERE with at least one
    // condition. ParseFailed must not return, since the value is read right after the check.
    auto v = ParseDateTime(NodeText(f));
    if (!v) ParseFailed();
    where += std::string(" AND ") + column + " >= ?";
    ps.emplace_back(*v);
  }
  if (auto t = xml::Child(holder, toName)) {
    auto v = ParseDateTime(NodeText(t), true);
    if (!v) ParseFailed();
    where += std::string(" AND ") + column + " <= ?";
    ps.emplace_back(*v);
  }
}

// An absent element means no limit and gives nullopt, which callers must keep apart from 0, a
// valid limit that returns no records. Text that is no number, or a negative one, is refused.
std::optional<std::int64_t> MaxReturned(pugi::xml_node rq) {
  auto m = xml::Child(rq, "MaxReturned");
  if (!m) return std::nullopt;
  auto v = platform::ParseInt(platform::Trim(NodeText(m)));
  if (!v || *v < 0) ParseFailed();
  return v;
}

// Reads the current row of the deleted-records SELECT in WriteRecords by column number: 0 type, 1
// ID, 2 name, 3 created, 4 deleted. A change to that column list must be made here too.
std::string DeletedSummary(bool list, Stmt& s) {
  std::string b = list ? "<ListDeletedRet><ListDelType>" : "<TxnDeletedRet><TxnDelType>";
  b += xml::EscapeText(s.Text(0));
  b += list ? "</ListDelType><ListID>" : "</TxnDelType><TxnID>";
  b += xml::EscapeText(s.Text(1));
  b += list ? "</ListID>" : "</TxnID>";
  b += "<TimeCreated>" + FormatDateTime(s.Int(3)) + "</TimeCreated>";
  b += "<TimeDeleted>" + FormatDateTime(s.Int(4)) + "</TimeDeleted>";
  // The name or number is left out altogether, rather than written as an empty element, when the
  // row holds none.
  if (!s.IsNull(2) && !s.Text(2).empty()) {
    b += list ? "<FullName>" : "<RefNumber>";
    b += xml::EscapeText(s.Text(2));
    b += list ? "</FullName>" : "</RefNumber>";
  }
  b += list ? "</ListDeletedRet>" : "</TxnDeletedRet>";
  return b;
}
}  // namespace

// ---------------------------------------------------------------------------
// List and transaction queries.

namespace {

// The clauses of a query's WHERE and the values they bind, in their order.
struct Where {
  std::string text;
  std::vector<Param> ps;
  // The first clause brings the WHERE and later ones are joined by AND. AND binds tighter than OR,
  // so a clause with alternatives must come in its own parentheses. Its values are pushed to `ps`
  // separately by the caller.
  void Add(const std::string& clause) {
    text += text.empty() ? " WHERE " : " AND ";
    text += clause;
  }
};

// What the answer keeps of each record the query finds.
Shape QueryShape(pugi::xml_node rq, const std::vector<const TypeInfo*>& types) {
  Shape shape;
  shape.txn = types.front()->txn;
  // Set only when several types are queried together and the first belongs to the entity group; a
  // query of a single type does not ask for it.
  shape.fullNames = types.size() > 1 && std::string_view(types.front()->nameGroup) == "entity";
  // A build assembly's lines are its components, asked for by an element of
  // their own; the other transactions' by IncludeLineItems.
  const char* linesElement =
      std::string_view(types.front()->name) == "BuildAssembly" ? "IncludeComponentLineItems" : "IncludeLineItems";
  shape.includeLines = IsTrueText(ChildValue(rq, linesElement));
  shape.includeLinked = IsTrueText(ChildValue(rq, "IncludeLinkedTxns"));
  for (auto o : xml::Children(rq, "OwnerID")) shape.owners.push_back(std::string(platform::Trim(NodeText(o))));
  for (auto e : xml::Children(rq, "IncludeRetElement"))
    shape.retElements.push_back(std::string(platform::Trim(NodeText(e))));
  return shape;
}

// Writes one question mark for each type, so three types give "type IN (?,?,?)". Query calls it
// before any other filter: it puts the WHERE in place that TimeRange and FindEach extend with AND.
// The list must not be empty.
void TypeFilter(Where& w, const std::vector<const TypeInfo*>& types) {
  std::string in = "type IN (";
  for (size_t i = 0; i < types.size(); ++i) {
    in += i ? ",?" : "?";
    w.ps.push_back(std::string(types[i]->name));
  }
  w.Add(in + ")");
}

// The records of `keys` (IDs or full names, matched on `match`) in the order
// asked, whatever their status; `missing` the first QuickBooks cannot find.
std::vector<std::int64_t> FindEach(CompanyFile& file, const Where& w, const std::vector<std::string>& keys,
                                   const char* match, std::string& missing) {
  // Prepares one statement and runs it once for each key. `match` stands last in the SQL, so the
  // key is bound after the values of `w`. Only the first row found for a key is taken, and a key
  // given twice yields its record twice.
  std::vector<std::int64_t> rowids;
  Stmt s(file.db(), "SELECT rowid FROM records" + w.text + " AND " + match);
  for (auto& key : keys) {
    auto p = w.ps;
    p.push_back(key);
    BindAll(s, p);
    if (s.Step()) rowids.push_back(s.Int(0));
    else if (missing.empty()) missing = key;
    // SQLite takes new bindings only on a statement that has been reset after a step.
    s.Reset();
  }
  return rowids;
}

// Templates have no active status to filter on: a template query answers
// every template.
void ActiveFilter(Where& w, pugi::xml_node rq, const TypeInfo& type) {
  if (type.txn || !type.hasActive || std::string_view(type.name) == "Template") return;
  std::string status = std::string(platform::Trim(ChildValue(rq, "ActiveStatus")));
  // Without an ActiveStatus the query answers active records only; inactive ones have to be asked
  // for. "All" adds no clause, and any other text is refused.
  if (status.empty() || status == "ActiveOnly") w.Add("active=1");
  else if (status == "InactiveOnly") w.Add("active=0");
  else if (status != "All") ParseFailed();
}

void TxnDateFilter(Where& w, pugi::xml_node rq, std::int64_t now) {
  auto d = xml::Child(rq, "TxnDateRangeFilter");
  if (!d) return;
  std::string from = ChildValue(d, "FromTxnDate"), to = ChildValue(d, "ToTxnDate");
  std::string macro = ChildValue(d, "DateMacro");
  // Runs before the bounds are looked at, so whatever it leaves in `from` and `to` passes the same
  // checks as dates given outright.
  if (!macro.empty()) MacroRange(platform::Trim(macro), now, from, to);
  if (!from.empty()) {
    // The parsed time is used only as a check; the comparison below works on the text of the date.
    if (!ParseDateTime(from)) ParseFailed();
    w.Add("txn_date >= ?");
    // Keeps the ten characters of the date, so "2013-05-07T10:00:00" is compared as "2013-05-07".
    // With the time dropped, both ends of the range take in their whole day.
    w.ps.push_back(std::string(platform::Trim(from)).substr(0, 10));
  }
  if (!to.empty()) {
    if (!ParseDateTime(to)) ParseFailed();
    w.Add("txn_date <= ?");
    w.ps.push_back(std::string(platform::Trim(to)).substr(0, 10));
  }
}

// An entity or account filter: by IDs, full names, or a record with the
// records under it.
void RefFilter(Where& w, CompanyFile& file, pugi::xml_node f, const char* idCol, const char* nameCol) {
  // Collects every ID, name and parent given into one list of alternatives, so a record passes
  // when it matches any of them. The list goes to Where as a single clause in parentheses, which
  // keeps its ORs from loosening the other filters.
  if (!f) return;
  std::string clause;
  auto orAdd = [&](const std::string& c) { clause += clause.empty() ? c : " OR " + c; };
  for (auto c : xml::Children(f, "ListID")) {
    orAdd(std::string(idCol) + "=?");
    w.ps.push_back(std::string(platform::Trim(NodeText(c))));
  }
  for (auto c : xml::Children(f, "FullName")) {
    orAdd(std::string(nameCol) + "=? COLLATE NOCASE");
    w.ps.push_back(NodeText(c));
  }
  std::string withChildren = ChildValue(f, "FullNameWithChildren");
  if (auto lc = xml::Child(f, "ListIDWithChildren")) {
    // The ID is turned into the record's full name, so both ways of naming a parent share the
    // match below; it replaces a FullNameWithChildren given beside it. An ID not found still needs
    // a text that is not empty, otherwise no clause would be added and the filter would let every
    // record through.
    if (auto row = file.ById(platform::Trim(NodeText(lc)))) withChildren = row->name;
    else withChildren = "\x01no such record";
  }
  if (!withChildren.empty()) {
    // Matches the record itself or names that go on with a colon. For "Smith" the first 5+1
    // characters are compared with "Smith:", so "Smith:Kitchen" passes and "Smithson" does not.
    // Unlike LIKE, substr gives a percent sign or underscore in a name no special meaning. The
    // clause has three question marks, hence the three values.
    orAdd(std::string("(") + nameCol + "=? COLLATE NOCASE OR substr(" + nameCol + ",1,length(?)+1)=?||':' COLLATE NOCASE)");
    w.ps.push_back(withChildren);
    w.ps.push_back(withChildren);
    w.ps.push_back(withChildren);
  }
  if (!clause.empty()) w.Add("(" + clause + ")");
}

void TextFilter(Where& w, pugi::xml_node f, const char* valueName, const char* col) {
  if (!f) return;
  std::string crit = std::string(platform::Trim(ChildValue(f, "MatchCriterion")));
  std::string v = ChildValue(f, valueName);
  std::string c = col;
  // Compares as many leading characters as the value has: "10" finds "1045". EndsWith does the
  // same from the other end, where SQLite counts a negative start from the last character.
  // Contains lowers both sides because instr minds the case.
  if (crit == "StartsWith") w.Add("substr(" + c + ",1,length(?))=? COLLATE NOCASE");
  else if (crit == "Contains") w.Add("instr(lower(" + c + "),lower(?))>0");
  else if (crit == "EndsWith") w.Add("substr(" + c + ",-length(?))=? COLLATE NOCASE");
  else ParseFailed();
  w.ps.push_back(v);
  // StartsWith and EndsWith use the value twice, for its length and for the comparison; Contains
  // uses it once.
  if (crit != "Contains") w.ps.push_back(v);
}

// Both ends are included and either may be missing. The comparison is one of text, not of numbers:
// "100" sorts before "99", so a range from 99 to 200 finds nothing.
void RangeFilter(Where& w, pugi::xml_node f, const char* fromName, const char* toName, const char* col) {
  if (!f) return;
  if (auto fr = xml::Child(f, fromName)) {
    w.Add(std::string(col) + ">=? COLLATE NOCASE");
    w.ps.push_back(NodeText(fr));
  }
  if (auto to = xml::Child(f, toName)) {
    w.Add(std::string(col) + "<=? COLLATE NOCASE");
    w.ps.push_back(NodeText(to));
  }
}

// The two kinds of element form one list of alternatives: RefNumber ignores case,
// RefNumberCaseSensitive does not. Values are pushed in the same order as the clauses, all of the
// first kind and then all of the second.
void RefNumberFilter(Where& w, pugi::xml_node rq) {
  auto refs = xml::Children(rq, "RefNumber");
  auto refsCase = xml::Children(rq, "RefNumberCaseSensitive");
  if (refs.empty() && refsCase.empty()) return;
  std::string clause;
  for (auto r : refs) {
    clause += clause.empty() ? "ref_number=? COLLATE NOCASE" : " OR ref_number=? COLLATE NOCASE";
    w.ps.push_back(NodeText(r));
  }
  for (auto r : refsCase) {
    clause += clause.empty() ? "ref_number=?" : " OR ref_number=?";
    w.ps.push_back(NodeText(r));
  }
  w.Add("(" + clause + ")");
}

// AccountType is not an indexed column: it is matched in the stored record,
// where it stands once, at the top level.
void AccountTypeFilter(Where& w, pugi::xml_node rq, const TypeInfo& type) {
  static const char* const kAccountTypes[] = {
      "AccountsPayable", "AccountsReceivable", "Bank", "CostOfGoodsSold", "CreditCard", "Equity",
      "Expense", "FixedAsset", "Income", "LongTermLiability", "NonPosting", "OtherAsset",
      "OtherCurrentAsset", "OtherCurrentLiability", "OtherExpense", "OtherIncome"};
  auto accountTypes = xml::Children(rq, "AccountType");
  if (accountTypes.empty() || std::string_view(type.name) != "Account") return;
  std::string clause;
  for (auto t : accountTypes) {
    std::string v(platform::Trim(NodeText(t)));
    // An unknown type is refused here; otherwise it would look like a valid query that matched
    // nothing.
    if (std::find(std::begin(kAccountTypes), std::end(kAccountTypes), v) == std::end(kAccountTypes))
      ParseFailed();
    clause += clause.empty() ? "instr(xml, ?) > 0" : " OR instr(xml, ?) > 0";
    // The search text includes both tags, so "Expense" does not also find accounts of type
    // "OtherExpense".
    w.ps.push_back("<AccountType>" + v + "</AccountType>");
  }
  w.Add("(" + clause + ")");
}

void PaidFilter(Where& w, pugi::xml_node rq) {
  std::string paid = std::string(platform::Trim(ChildValue(rq, "PaidStatus")));
  // A record with no paid value at all counts as not paid. Any other status text, or none, adds no
  // clause.
  if (paid == "PaidOnly") w.Add("paid=1");
  else if (paid == "NotPaidOnly") w.Add("(paid IS NULL OR paid=0)");
}

}  // namespace

// A continued or stopped iterator goes straight to ContinueIterator. A request naming IDs or full
// names is answered here by FindEach, without filters or iterator. Everything else gathers its
// clauses in `w`, fetches the matching rowids alone and leaves limits, counts and iterators to
// Page.
Answer Engine::Query(pugi::xml_node rq, const std::vector<const TypeInfo*>& types) {
  if (IsContinue(rq)) return ContinueIterator(rq);
  std::string iterator = xml::Attr(rq, "iterator");
  std::optional<std::int64_t> maxReturned = MaxReturned(rq);
  std::string metaData = xml::Attr(rq, "metaData");
  bool metaOnly = metaData == "MetaDataOnly";
  bool withMeta = metaOnly || metaData == "MetaDataAndResponseData";
  // Page makes the same check, but a lookup by ID or name does not get that far.
  if (!iterator.empty() && iterator != "Start") ParseFailed();

  const TypeInfo& first = *types.front();
  const Shape shape = QueryShape(rq, types);
  Where w;
  TypeFilter(w, types);

  // Asked for by ID or name: those records, in the order asked, whatever
  // their status; the ones QuickBooks cannot find make the answer partial.
  std::vector<std::string> ids, names;
  for (auto c : xml::Children(rq, first.txn ? "TxnID" : "ListID")) ids.push_back(std::string(platform::Trim(NodeText(c))));
  if (!first.txn)
    for (auto c : xml::Children(rq, "FullName")) names.push_back(NodeText(c));
  if (!ids.empty() || !names.empty()) {
    std::string missing;
    // IDs come first, then names, so a record asked for both ways appears twice. Both calls share
    // `missing`, which keeps the first key not found.
    std::vector<std::int64_t> rowids = FindEach(file_, w, ids, "id=?", missing);
    for (auto r : FindEach(file_, w, names, "name=? COLLATE NOCASE", missing)) rowids.push_back(r);
    Answer a;
    // Cuts after the whole lookup, so a key that cannot be found is reported even when it lies
    // beyond MaxReturned. The count below is that of the shortened list.
    if (maxReturned && rowids.size() > std::size_t(*maxReturned)) rowids.resize(std::size_t(*maxReturned));
    if (!metaOnly) Emit(a, rowids, 0, rowids.size(), shape, Render::Record);
    if (withMeta) a.retCount = std::int64_t(rowids.size());
    if (!missing.empty()) {
      // The warning goes out together with the records that were found, and also when none were.
      a.code = 500;
      a.severity = "Warn";
      a.message = "The query request has not been fully completed. There was a required element (\"" +
                  missing + "\") that could not be found in QuickBooks.";
    }
    return a;
  }

  ActiveFilter(w, rq, first);
  // The range may stand directly in the request or inside ModifiedDateRangeFilter, hence the two
  // calls. They append to `w.text` themselves instead of using Add, which works because TypeFilter
  // has already written the WHERE.
  TimeRange(rq, "FromModifiedDate", "ToModifiedDate", "modified", w.text, w.ps);
  TimeRange(xml::Child(rq, "ModifiedDateRangeFilter"), "FromModifiedDate", "ToModifiedDate", "modified", w.text, w.ps);
  TxnDateFilter(w, rq, now_);
  RefFilter(w, file_, xml::Child(rq, "EntityFilter"), "entity_id", "entity_name");
  RefFilter(w, file_, xml::Child(rq, "AccountFilter"), "account_id", "account_name");
  TextFilter(w, xml::Child(rq, "NameFilter"), "Name", "name");
  TextFilter(w, xml::Child(rq, "RefNumberFilter"), "RefNumber", "ref_number");
  RangeFilter(w, xml::Child(rq, "NameRangeFilter"), "FromName", "ToName", "name");
  RangeFilter(w, xml::Child(rq, "RefNumberRangeFilter"), "FromRefNumber", "ToRefNumber", "ref_number");
  RefNumberFilter(w, rq);
  AccountTypeFilter(w, rq, first);
  PaidFilter(w, rq);

  // Lists sort by name without regard to case, with rowid settling ties; transactions come in
  // rowid order. An iterator walks the saved result, so this order holds across its pages.
  std::string order = first.txn ? " ORDER BY rowid" : " ORDER BY name COLLATE NOCASE, rowid";
  std::vector<std::int64_t> rowids;
  {
    Stmt s(file_.db(), "SELECT rowid FROM records" + w.text + order);
    BindAll(s, w.ps);
    while (s.Step()) rowids.push_back(s.Int(0));
  }
  // Has to run before Page, which takes its limits, counts and remaining number from the list left
  // here.
  FilterByTotalBalance(file_, rq, rowids);

  return Page(rq, std::move(rowids), shape, Render::Record);
}

// Serves the next page from the rowids saved by Page, without running the query again. Shape and
// render are those of the request that started the iterator; only MaxReturned and metaData are
// read anew.
Answer Engine::ContinueIterator(pugi::xml_node rq) {
  std::string iterator = xml::Attr(rq, "iterator");
  std::string iteratorID = xml::Attr(rq, "iteratorID");
  std::string metaData = xml::Attr(rq, "metaData");
  bool metaOnly = metaData == "MetaDataOnly";
  bool withMeta = metaOnly || metaData == "MetaDataAndResponseData";
  std::optional<std::int64_t> maxReturned = MaxReturned(rq);
  auto it = session_.iterators.find(iteratorID);
  if (it == session_.iterators.end())
    return Error(3391, "The iterator \"" + iteratorID +
                           "\" is not valid. It may have expired or been stopped.");
  Answer a;
  if (iterator == "Stop") {
    session_.iterators.erase(it);
    a.remaining = 0;
    a.iteratorID = iteratorID;
    return a;
  }
  Iterator& iter = it->second;
  std::size_t left = iter.rowids.size() - iter.pos;
  // With 250 rows and MaxReturned 100, the start leaves 150; the next call returns 100 and leaves
  // 50, and the one after returns 50 and leaves 0. Without a limit the whole rest is returned.
  std::size_t n = maxReturned ? std::min<std::size_t>(left, std::size_t(*maxReturned)) : left;
  if (!metaOnly) Emit(a, iter.rowids, iter.pos, n, iter.shape, iter.render);
  iter.pos += n;
  if (withMeta) a.retCount = std::int64_t(n);
  a.remaining = std::int64_t(iter.rowids.size() - iter.pos);
  a.iteratorID = iteratorID;
  // Erasing ends the life of `iter`, so everything needed from it must be read before this line. A
  // later request with the same ID gets status 3391.
  if (iter.pos >= iter.rowids.size()) session_.iterators.erase(it);
  // A saved iterator has rows left, so an empty page comes only from MaxReturned 0. The iterator
  // stays open in that case, and the answer still carries its ID and the number remaining.
  if (n == 0 && !metaOnly) {
    Answer none = NoMatch();
    none.remaining = a.remaining;
    none.iteratorID = a.iteratorID;
    if (withMeta) none.retCount = 0;
    return none;
  }
  return a;
}

// Turns the full result of a query into an answer. With iterator "Start" it sends the first page
// and saves the rest in the session for ContinueIterator; without one it cuts the list to
// MaxReturned and keeps nothing.
Answer Engine::Page(pugi::xml_node rq, std::vector<std::int64_t> rowids, const Shape& shape,
                    Render render) {
  std::string metaData = xml::Attr(rq, "metaData");
  std::string iterator = xml::Attr(rq, "iterator");
  bool metaOnly = metaData == "MetaDataOnly";
  bool withMeta = metaOnly || metaData == "MetaDataAndResponseData";
  std::optional<std::int64_t> maxReturned = MaxReturned(rq);
  if (!iterator.empty() && iterator != "Start") ParseFailed();

  if (iterator == "Start") {
    Answer a;
    std::size_t n = maxReturned ? std::min<std::size_t>(rowids.size(), std::size_t(*maxReturned))
                                : rowids.size();
    // Counts the whole result, whatever MaxReturned says, and opens no iterator, so the answer
    // carries no ID.
    if (metaOnly) {
      a.retCount = std::int64_t(rowids.size());
      if (rowids.empty()) {
        Answer none = NoMatch();
        none.retCount = 0;
        return none;
      }
      return a;
    }
    if (rowids.empty()) {
      Answer none = NoMatch();
      if (withMeta) none.retCount = 0;
      none.remaining = 0;
      // The ID is there for the shape of the answer; no iterator is saved under it, so continuing
      // it gives status 3391.
      none.iteratorID = NewGuid();
      return none;
    }
    Emit(a, rowids, 0, n, shape, render);
    if (withMeta) a.retCount = std::int64_t(n);
    // Must be computed before `rowids` is moved into the iterator below.
    a.remaining = std::int64_t(rowids.size() - n);
    a.iteratorID = NewGuid();
    // Saved only while records remain. An iterator whose first page holds everything gets an ID
    // but takes no room in the session.
    if (n < rowids.size()) {
      Iterator it;
      it.rowids = std::move(rowids);
      it.pos = n;
      it.shape = shape;
      it.render = render;
      session_.iterators[a.iteratorID] = std::move(it);
    }
    return a;
  }

  // The records cut off are not reported as remaining, and a count asked for is that of the
  // shortened list. A limit of 0 ends in the no-match answer.
  if (maxReturned && rowids.size() > std::size_t(*maxReturned)) rowids.resize(std::size_t(*maxReturned));
  if (rowids.empty()) {
    Answer none = NoMatch();
    if (withMeta) none.retCount = 0;
    return none;
  }
  Answer a;
  if (withMeta) a.retCount = std::int64_t(rowids.size());
  if (!metaOnly) Emit(a, rowids, 0, rowids.size(), shape, render);
  return a;
}

// Notes which records the answer holds without reading them; WriteRecords fetches their text
// later. The slice is copied, so the iterator it came from may be erased afterwards. It is clipped
// to the list: from 200, count 100 of 250 rows gives 50, and a start past the end gives none.
void Engine::Emit(Answer& a, const std::vector<std::int64_t>& rowids, std::size_t from,
                  std::size_t count, const Shape& shape, Render render) {
  AnswerRecords r;
  if (from < rowids.size())
    r.rowids.assign(rowids.begin() + std::ptrdiff_t(from),
                    rowids.begin() + std::ptrdiff_t(std::min(rowids.size(), from + count)));
  r.shape = shape;
  r.render = render;
  a.records = std::move(r);
}

// Reads the records one by one by rowid while the response is written, so only their numbers are
// held until then. A row no longer in its table is passed over without an error.
void Engine::WriteRecords(std::string& out, const AnswerRecords& records) {
  const Render render = records.render;
  const Shape& shape = records.shape;
  const char* sql = "SELECT type, xml FROM records WHERE rowid=?";
  // The empty first column keeps the text in column 1, where the loop reads it for stored records
  // and summaries alike.
  if (render == Render::Transaction) sql = "SELECT '', summary FROM txn_summary WHERE rowid=?";
  if (render == Render::ToDeposit) sql = "SELECT '', summary FROM to_deposit WHERE rowid=?";
  if (render == Render::ListDeleted || render == Render::TxnDeleted)
    sql = "SELECT del_type,id,name,created,deleted FROM deleted WHERE rowid=?";
  Stmt s(file_.db(), sql);
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < records.rowids.size(); ++i) {
    s.Bind(1, records.rowids[i]);
    if (s.Step()) {
      switch (render) {
        case Render::Record: ShapeRecord(out, s.View(1), shape); break;
        case Render::Transaction:
        case Render::ToDeposit: out.append(s.View(1)); break;
        case Render::ListDeleted:
        case Render::TxnDeleted: out += DeletedSummary(render == Render::ListDeleted, s); break;
        case Render::DataExtDef: {
          pugi::xml_document d;
          // This break leaves the switch, not the loop: a definition that does not parse adds
          // nothing and the next record follows.
          if (!xml::Parse(d, s.View(1)).ok) break;
          auto r = d.document_element();
          // The ID is the simulator's own key; QuickBooks' record has none.
          if (auto id = xml::Child(r, "ListID")) r.remove_child(id);
          out += Serialize(r);
          break;
        }
      }
    }
    // Readies the statement for the next rowid. Text obtained through View must have been used by
    // now, since SQLite may release it on reset.
    s.Reset();
    // Room for the rest, by the average of the first few: a block grows its
    // response once or twice rather than by doubling all the way.
    constexpr std::size_t kSample = 8;
    // Done once, after the eighth record. If those eight took 4,000 bytes and there are 100
    // records, the average of 500 gives 50,000, and an eighth on top makes 56,250 bytes beyond
    // `start`.
    if (i + 1 == kSample && records.rowids.size() > kSample)
      out.reserve(start + (out.size() - start) / kSample * records.rowids.size() * 9 / 8);
  }
}

// ---------------------------------------------------------------------------
// Deleted records.

Answer Engine::DeletedQuery(pugi::xml_node rq, bool list) {
  // Deleted lists and deleted transactions share one table and are told apart by `kind`. The
  // result goes through Page like any other, so limits, counts and iterators work the same way.
  if (IsContinue(rq)) return ContinueIterator(rq);
  const char* typeTag = list ? "ListDelType" : "TxnDelType";
  std::string where = " WHERE kind=?";
  std::vector<Param> ps{std::string(list ? "List" : "Txn")};
  auto types = xml::Children(rq, typeTag);
  // At least one type is required; an empty list would also leave the IN clause without a value.
  if (types.empty()) ParseFailed();
  where += " AND del_type IN (";
  for (size_t i = 0; i < types.size(); ++i) {
    where += i ? ",?" : "?";
    ps.push_back(std::string(platform::Trim(NodeText(types[i]))));
  }
  where += ")";
  // Comes after the types because its values must follow theirs in `ps`, as its clauses follow in
  // the text.
  TimeRange(xml::Child(rq, "DeletedDateRangeFilter"), "FromDeletedDate", "ToDeletedDate", "deleted", where, ps);
  Stmt s(file_.db(), "SELECT rowid FROM deleted" + where + " ORDER BY rowid");
  BindAll(s, ps);
  std::vector<std::int64_t> rowids;
  while (s.Step()) rowids.push_back(s.Int(0));
  return Page(rq, std::move(rowids), Shape{}, list ? Render::ListDeleted : Render::TxnDeleted);
}

// ---------------------------------------------------------------------------
// Every transaction in its summary form.

Answer Engine::TransactionQuery(pugi::xml_node rq) {
  // Works on the records table for filtering but hands Page the summary rendering, for which
  // WriteRecords looks up the same rowids in txn_summary. The two must therefore agree on their
  // rowids.
  if (IsContinue(rq)) return ContinueIterator(rq);
  // Transactions are the records without a name group.
  std::string where = " WHERE grp IS NULL";
  std::vector<Param> ps;
  TimeRange(xml::Child(rq, "TransactionModifiedDateRangeFilter"), "FromModifiedDate", "ToModifiedDate", "modified",
            where, ps);
  if (auto d = xml::Child(rq, "TransactionDateRangeFilter")) {
    std::string from = ChildValue(d, "FromTxnDate"), to = ChildValue(d, "ToTxnDate");
    std::string macro = ChildValue(d, "DateMacro");
    if (!macro.empty()) MacroRange(platform::Trim(macro), now_, from, to);
    if (!from.empty()) { where += " AND txn_date >= ?"; ps.push_back(from.substr(0, 10)); }
    if (!to.empty()) { where += " AND txn_date <= ?"; ps.push_back(to.substr(0, 10)); }
  }
  std::set<std::string> typeFilter;
  if (auto t = xml::Child(rq, "TransactionTypeFilter"))
    for (auto n : xml::Children(t, "TxnTypeFilter")) typeFilter.insert(std::string(platform::Trim(NodeText(n))));
  // "All" anywhere among the types lifts the filter, just as giving none does. The set drops
  // repeated types, and its one loop writes the question marks and pushes the values, so they stay
  // in step.
  if (!typeFilter.empty() && !typeFilter.count("All")) {
    where += " AND type IN (";
    bool first = true;
    for (auto& t : typeFilter) {
      where += first ? "?" : ",?";
      first = false;
      ps.push_back(t);
    }
    where += ")";
  }
  Stmt s(file_.db(), "SELECT rowid FROM records" + where + " ORDER BY rowid");
  BindAll(s, ps);
  std::vector<std::int64_t> rowids;
  while (s.Step()) rowids.push_back(s.Int(0));
  return Page(rq, std::move(rowids), Shape{}, Render::Transaction);
}

}  // namespace QbSim
