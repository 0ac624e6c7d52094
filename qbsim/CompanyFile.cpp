/*
 * Keeps a company's records as XML text in an SQLite file, with columns, summaries and deposit
 * links derived from that text so that queries need not parse every record. Open and Create give
 * one shared CompanyFile per thread and path; Open also rebuilds derived tables that are out of
 * date. A record enters through Put or PutText, which first moves balances and stock by comparing
 * with what was stored before, then calls Store to write the row, its summary and its deposit
 * entries. Remove undoes the same effects before deleting the row. Store, Put and Remove open no
 * transaction themselves, so a caller that wants their writes all or nothing has to hold one.
 */
#include "qbsim/CompanyFile.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;

namespace {

// Reference elements whose FullName names the record's entity and account.
const char* const kEntityRefs[] = {"CustomerRef", "VendorRef", "PayeeEntityRef", "EntityRef",
                                   "EmployeeRef"};
// The order of the table decides, not the order in the record: with both an AccountRef and a
// BankAccountRef present, IndexRecord takes the AccountRef. TransactionSummary has its own list
// with the receivable and payable accounts first, so the two can name different accounts for one
// record.
const char* const kAccountRefs[] = {"AccountRef",         "ARAccountRef",         "APAccountRef",
                                    "DepositToAccountRef", "BankAccountRef",       "CreditCardAccountRef",
                                    "PayFromAccountRef",   "AssetAccountRef",      "IncomeAccountRef"};

// The XML column holds the record itself; the columns beside it are copies made by IndexRecord for
// searching, rewritten whenever the record is stored. The UNIQUE id is what the upsert in Store
// conflicts on, and rowid is the key the summary and deposit tables are tied to.
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS host(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS singles(name TEXT PRIMARY KEY, xml TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS records(
  rowid INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  type TEXT NOT NULL,
  grp TEXT,
  name TEXT,
  ref_number TEXT,
  txn_date TEXT,
  entity_id TEXT, entity_name TEXT,
  account_id TEXT, account_name TEXT,
  parent_id TEXT,
  active INTEGER,
  paid INTEGER,
  created INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  xml TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_type_name ON records(type, name COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS records_grp_name ON records(grp, name COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS records_type_modified ON records(type, modified);
CREATE INDEX IF NOT EXISTS records_type_ref ON records(type, ref_number);
CREATE INDEX IF NOT EXISTS records_type_date ON records(type, txn_date);
CREATE TABLE IF NOT EXISTS deleted(
  rowid INTEGER PRIMARY KEY, kind TEXT NOT NULL, del_type TEXT NOT NULL, id TEXT NOT NULL,
  name TEXT, created INTEGER, deleted INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS deleted_type ON deleted(kind, del_type, deleted);
CREATE TABLE IF NOT EXISTS reports(request TEXT NOT NULL, report_type TEXT NOT NULL,
  xml TEXT NOT NULL, PRIMARY KEY(request, report_type));
CREATE TABLE IF NOT EXISTS subscriptions(rowid INTEGER PRIMARY KEY, kind TEXT NOT NULL,
  subscriber TEXT NOT NULL, xml TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS cleared(txn_id TEXT NOT NULL, line_id TEXT NOT NULL,
  status TEXT NOT NULL, PRIMARY KEY(txn_id, line_id));
CREATE TABLE IF NOT EXISTS faults(at INTEGER NOT NULL, kind TEXT NOT NULL, code INTEGER,
  message TEXT, delay INTEGER);
CREATE TABLE IF NOT EXISTS paychecks(rowid INTEGER PRIMARY KEY, id TEXT NOT NULL, txn_date TEXT NOT NULL,
  employee TEXT NOT NULL, item TEXT NOT NULL, kind TEXT NOT NULL, amount TEXT NOT NULL, hours INTEGER);
CREATE TABLE IF NOT EXISTS budgets(rowid INTEGER PRIMARY KEY, fiscal_year INTEGER NOT NULL, account TEXT NOT NULL,
  customer TEXT, month INTEGER NOT NULL, amount TEXT NOT NULL);
)SQL";

// What queries answer from indexes instead of reading every record: which
// payments each deposit holds, the payments paid into undeposited funds (in
// the summary form their query answers with, keyed by the payment's rowid
// so they come in the order of the records), every transaction's summary as
// the query of all transactions answers it (keyed by the record's rowid: a
// transaction of many lines is not read and parsed for a few head elements),
// and creation times. Beside them, what each transaction left on the
// balances QuickBooks keeps when it was last stored (kept_shares), so a
// change or removal takes off exactly what it put on, whatever became of the
// items and accounts it named since. Files made before these existed get
// them when first opened, their balances taken as they stand.
const char* const kIndexSchema = R"SQL(
CREATE TABLE IF NOT EXISTS deposit_payments(deposit_id TEXT NOT NULL, payment_id TEXT NOT NULL,
  PRIMARY KEY(payment_id, deposit_id));
CREATE INDEX IF NOT EXISTS deposit_payments_deposit ON deposit_payments(deposit_id);
CREATE TABLE IF NOT EXISTS to_deposit(rowid INTEGER PRIMARY KEY, payment_id TEXT NOT NULL UNIQUE,
  deposited INTEGER NOT NULL, summary TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS to_deposit_open ON to_deposit(deposited, rowid);
CREATE TABLE IF NOT EXISTS txn_summary(rowid INTEGER PRIMARY KEY, summary TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS records_created ON records(created);
CREATE TABLE IF NOT EXISTS kept_shares(txn_id TEXT NOT NULL, holder_id TEXT NOT NULL, amount INTEGER NOT NULL,
  PRIMARY KEY(txn_id, holder_id)) WITHOUT ROWID;
)SQL";
// A file whose meta row "indexes" holds any other text gets its index tables emptied and refilled
// on opening. The tables are created with IF NOT EXISTS, so a new number alone refreshes rows but
// does not change the columns of a table that is already there.
constexpr const char* kIndexVersion = "4";

// Compared whole, so a file carrying any other text here is refused as if it were not there.
constexpr const char* kFormatTag = "kelvaro-qbsim-company 1";

// Open reports a missing file, a directory and a file of another kind alike with this one error
// number; the path in the message tells which file was meant.
[[noreturn]] void NotFound(const std::string& path) {
  platform::Raise(platform::qbxmlrp::rperr::kCompanyFileNotFound, "QBXMLRP2",
                  "Could not open the specified QuickBooks company data file. (" + path + ")");
}

// Whether the file is a company file of this format, read without writing
// a byte of it: an SQLite file (by its header) whose meta table names the
// format.
bool IsCompanyFile(const std::string& path) {
  {
    // The stream is closed at the end of this block, before the database opens the same file.
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    // The signature is 15 characters and a closing NUL, 16 bytes in all, so both views are given
    // their length; without it the literal would end at the NUL and never equal the header. A file
    // shorter than 16 bytes fails the read and is refused here, an empty one included.
    if (!in.read(header, sizeof header) || std::string_view(header, sizeof header) != std::string_view("SQLite format 3\0", 16))
      return false;
  }
  // Any SQLite file passes the header test, so the format row has to be read as well.
  try {
    Db db(path, false, true);
    Stmt s(db, "SELECT value FROM meta WHERE key='format'");
    return s.Step() && s.Text(0) == kFormatTag;
  } catch (const platform::ComponentError&) {
    // An error raised while opening or reading, as for a database that has no meta table, is an
    // answer here and not a failure: the file is no company file.
    return false;
  }
}

}  // namespace

std::string NodeText(pugi::xml_node n) { return platform::xml::Text(n); }
std::string ChildValue(pugi::xml_node n, std::string_view name) {
  return platform::xml::ChildText(n, name);
}
std::string Serialize(pugi::xml_node n) { return platform::xml::OuterXml(n); }
// Reads "1" and "true" in any case, with blanks around them ignored. Everything else is false, an
// empty text included.
bool IsTrueText(std::string_view v) {
  v = platform::Trim(v);
  return v == "1" || IEquals(v, "true");
}

// Derives the search columns from the record's XML. Nothing is raised for a missing element: the
// field stays empty or unset, and Store writes it as NULL. The one exception is the ID, which
// Store insists on.
RecordIndex IndexRecord(pugi::xml_node ret, const TypeInfo& type) {
  RecordIndex ix;
  ix.type = type.name;
  // Transactions get no group, which Store turns into NULL; EnsureIndexes finds them by that.
  ix.group = type.txn ? std::string() : std::string(type.nameGroup);
  ix.id = ChildValue(ret, type.txn ? "TxnID" : "ListID");
  if (!type.txn) {
    // The full name comes first because it carries the parents of a nested record, where Name
    // alone could be shared by records under different parents. The later choices are tried while
    // the name is still empty.
    ix.name = ChildValue(ret, "FullName");
    if (ix.name.empty()) ix.name = ChildValue(ret, "Name");
    if (ix.name.empty() && type.name == std::string_view("DataExtDef"))
      ix.name = ChildValue(ret, "DataExtName");
    // A sales rep is known by its initials: a reference to one carries them.
    if (ix.name.empty() && type.name == std::string_view("SalesRep")) ix.name = ChildValue(ret, "Initial");
    auto parent = platform::xml::Child(ret, "ParentRef");
    if (parent) ix.parentId = ChildValue(parent, "ListID");
  }
  ix.refNumber = ChildValue(ret, "RefNumber");
  ix.txnDate = ChildValue(ret, "TxnDate");
  // One entity is kept per record, the first of the table that is present, even when its ListID or
  // FullName is empty.
  for (auto r : kEntityRefs) {
    auto n = platform::xml::Child(ret, r);
    if (n) {
      ix.entityId = ChildValue(n, "ListID");
      ix.entityName = ChildValue(n, "FullName");
      break;
    }
  }
  for (auto r : kAccountRefs) {
    auto n = platform::xml::Child(ret, r);
    if (n) {
      ix.accountId = ChildValue(n, "ListID");
      ix.accountName = ChildValue(n, "FullName");
      break;
    }
  }
  // Three outcomes: 1 or 0 when the record says so, 1 when it says nothing but its type has the
  // flag, and unset for types without it. Unset becomes NULL, so a search on active = 0 does not
  // find such records.
  auto active = platform::xml::Child(ret, "IsActive");
  if (active) ix.active = IsTrueText(NodeText(active)) ? 1 : 0;
  else if (type.hasActive) ix.active = 1;
  auto paid = platform::xml::Child(ret, "IsPaid");
  if (paid) ix.paid = IsTrueText(NodeText(paid)) ? 1 : 0;
  // A record without a readable creation time gets 0, and one without a modification time counts
  // as modified when it was created. Both columns are NOT NULL, so some number is needed.
  auto created = ParseDateTime(ChildValue(ret, "TimeCreated"));
  auto modified = ParseDateTime(ChildValue(ret, "TimeModified"));
  ix.created = created.value_or(0);
  ix.modified = modified.value_or(ix.created);
  return ix;
}

namespace {
// A stored transaction up to its first line, closed there: the summary reads
// only head elements, which come before the lines, so a transaction of many
// lines is parsed for a few elements. The whole text when its shape is not
// the plain one this cut knows (attributes, comments, CDATA, no line).
std::string HeadOf(const std::string& text) {
  // Matches the names of detail lines by their ending, such as InvoiceLineRet, InvoiceLineGroupRet
  // or JournalDebitLine.
  auto isLine = [](std::string_view name) {
    return name.ends_with("LineRet") || name.ends_with("LineGroupRet") || name.ends_with("Line");
  };
  std::string_view root;
  int depth = 0;
  // Scans tag by tag and counts depth without building a document. For
  // <InvoiceRet><TxnID>1</TxnID><InvoiceLineRet>... the root is met at depth 0, TxnID raises depth
  // to 2 and its end tag lowers it to 1, and the line at depth 1 ends the scan with
  // <InvoiceRet><TxnID>1</TxnID></InvoiceRet>.
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    std::size_t gt = text.find('>', at);
    if (gt == std::string::npos) return text;
    std::string_view tag(text.data() + at + 1, gt - at - 1);
    if (tag.starts_with('?')) continue;
    // A comment or CDATA section may contain '<' and '>' that are no tags, which would upset the
    // depth count, so the cut is given up.
    if (tag.starts_with('!')) return text;
    // (A loop, not find_first_of: that calls memchr once for every character.)
    for (char c : tag)
      if (c == '=' || c == '"' || c == '\'') return text;
    if (tag.starts_with('/')) {
      --depth;
    } else if (!tag.ends_with('/')) {
      // The root's name is kept to write the end tag after the cut. Blanks inside the tag would go
      // into that end tag too, so such a text is returned whole.
      if (depth == 0) {
        if (tag.find_first_of(" \t\r\n") != std::string_view::npos) return text;
        root = tag;
      }
      // Only depth 1 counts: an element with such a name deeper in the head belongs to something
      // else. A self-closing element does not reach this test and leaves the depth alone.
      if (depth == 1 && isLine(tag)) return text.substr(0, at) + "</" + std::string(root) + ">";
      ++depth;
    }
    // The search goes on behind the tag just read.
    at = gt;
  }
  return text;
}

// Every transaction's summary, as the query of all transactions answers.
std::string TransactionSummary(const std::string& type, pugi::xml_node r) {
  // The head's elements are listed once and looked up in the list: some
  // twenty names are asked for, each the first element of its name.
  std::vector<std::pair<std::string_view, pugi::xml_node>> head;
  // The names are views into the document, so the list is good only while the document of r lives.
  for (auto c = r.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) head.emplace_back(c.name(), c);
  auto child = [&](std::string_view name) {
    for (auto& [n, c] : head)
      if (n == name) return c;
    return pugi::xml_node();
  };
  // The elements are written in a fixed order whatever order the record has them in, and those the
  // record lacks are left out.
  std::string b = "<TransactionRet><TxnType>" + type + "</TxnType>";
  for (const char* e : {"TxnID", "TimeCreated", "TimeModified"})
    if (auto c = child(e)) b += Serialize(c);
  // The first reference found is renamed: <CustomerRef><ListID>80000001-5</ListID></CustomerRef>
  // is written as <EntityRef> with the same ListID inside. Without the break, a record with two
  // such references would give two entities.
  for (const char* e : {"CustomerRef", "VendorRef", "PayeeEntityRef", "EntityRef", "EmployeeRef"})
    if (auto c = child(e)) {
      b += "<EntityRef>" + platform::xml::InnerXml(c) + "</EntityRef>";
      break;
    }
  // The receivable or payable account wins over the other references, so a record holding both
  // ARAccountRef and DepositToAccountRef shows the first.
  for (const char* e : {"ARAccountRef", "APAccountRef", "AccountRef", "BankAccountRef",
                        "DepositToAccountRef", "CreditCardAccountRef"})
    if (auto c = child(e)) {
      b += "<AccountRef>" + platform::xml::InnerXml(c) + "</AccountRef>";
      break;
    }
  for (const char* e : {"TxnDate", "RefNumber"})
    if (auto c = child(e)) b += Serialize(c);
  // Types keep their total under different names. The first one present is taken, so Subtotal
  // counts only when none of the others is there.
  for (const char* e : {"TotalAmount", "Amount", "AmountDue", "DepositTotal", "Subtotal"})
    if (auto c = child(e)) {
      b += "<Amount>" + platform::xml::EscapeText(NodeText(c)) + "</Amount>";
      break;
    }
  if (auto c = child("Memo")) b += Serialize(c);
  b += "</TransactionRet>";
  return b;
}
}  // namespace

// Returns an empty text when the record does not parse, and the callers store that as the summary.
// Store and EnsureIndexes both come through here, so a summary is the same whether made on storing
// or on rebuilding.
std::string TransactionSummaryOf(const std::string& type, const std::string& text) {
  pugi::xml_document d;
  if (!platform::xml::Parse(d, HeadOf(text)).ok) return {};
  return TransactionSummary(type, d.document_element());
}

// ---------------------------------------------------------------------------

CompanyFile::CompanyFile(std::string path, std::unique_ptr<Db> db)
    : path_(std::move(path)), db_(std::move(db)) {}

namespace {
// One connection per thread and file.
thread_local std::map<std::string, std::weak_ptr<CompanyFile>> t_open;

// Gives different spellings of one path the same key in t_open, so that a thread shares one
// connection. When the path cannot be resolved it serves as its own key.
std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  return ec ? path : p.string();
}

// With a write-ahead log, readers can go on while one connection writes. The journal mode is
// written into the file itself, unlike the other two settings, which hold for this connection and
// must be set on each opening.
void Configure(Db& db) {
  db.Exec("PRAGMA journal_mode=WAL");
  db.Exec("PRAGMA synchronous=NORMAL");
  db.Exec("PRAGMA foreign_keys=OFF");
}

// No row at all, as in a file from before the indexes, counts as out of date like a different
// number does.
bool IndexesCurrent(Db& db) {
  Stmt s(db, "SELECT value FROM meta WHERE key='indexes'");
  return s.Step() && s.Text(0) == kIndexVersion;
}
}  // namespace

// Builds the indexes a file made before them lacks, once: the first process
// to open it takes the write lock, the others find the work done.
void CompanyFile::EnsureIndexes() {
  // This check costs no lock, and a file that is up to date goes no further.
  if (IndexesCurrent(*db_)) return;
  Txn t(*db_, true);
  // Asked again under the lock, since another process may have built the indexes while this one
  // waited. Leaving here is harmless: nothing has been written yet.
  if (IndexesCurrent(*db_)) return;
  db_->Exec(kIndexSchema);
  // Rows of an older index version may be there. The shares in particular have to go: KeepBalances
  // compares with them.
  db_->Exec("DELETE FROM deposit_payments; DELETE FROM to_deposit; DELETE FROM txn_summary; DELETE FROM kept_shares;");
  // Deposits and payments may come in either order. A deposit read first leaves links that the
  // payment's insert looks up; a payment read first is marked when its deposit is indexed.
  Stmt s(*db_, "SELECT type, xml FROM records WHERE type IN ('Deposit','ReceivePayment','SalesReceipt','Invoice') "
               "ORDER BY rowid");
  while (s.Step()) {
    pugi::xml_document d;
    if (!platform::xml::Parse(d, s.Text(1)).ok) continue;
    auto ret = d.document_element();
    const TypeInfo* type = FindType(s.Text(0));
    IndexDeposits(ret, *type, IndexRecord(ret, *type).id);
  }
  // A NULL group picks the transactions. A list type without a name group would be NULL too, so
  // the type is tested again below before balances are touched.
  Stmt txns(*db_, "SELECT rowid, type, xml, id FROM records WHERE grp IS NULL ORDER BY rowid");
  Stmt put(*db_, "INSERT INTO txn_summary(rowid, summary) VALUES(?,?)");
  while (txns.Step()) {
    put.Bind(1, txns.Int(0)).Bind(2, TransactionSummaryOf(txns.Text(1), txns.Text(2))).Run();
    put.Reset();
    pugi::xml_document d;
    // The summary needs just the head, but the shares depend on the lines, so the whole record is
    // parsed here. The false records the shares without applying them: the balances in the file
    // already contain these transactions and would otherwise count them twice.
    const TypeInfo* type = FindType(txns.Text(1));
    if (type && type->txn && platform::xml::Parse(d, txns.Text(2)).ok)
      KeepBalances(txns.Text(3), d.document_element(), *type, false);
  }
  // Written last and in the same transaction, so a build that fails midway leaves the old number
  // and is done again on the next opening.
  SetMeta("indexes", kIndexVersion);
  t.Commit();
}

namespace {
// Looks for the word anywhere in the account's full name, in any case, so "Undeposited Funds"
// matches. A payment that names no deposit account is not counted as waiting.
bool IsUndeposited(pugi::xml_node payment) {
  auto dep = platform::xml::Child(payment, "DepositToAccountRef");
  return dep && platform::IFind(ChildValue(dep, "FullName"), "Undeposited") != std::string::npos;
}

// A payment waiting for deposit as the query of such payments answers it: a
// received payment or sales receipt whole, or one payment line of an invoice
// (by its TxnLineID). The key of a line is the transaction's ID, "/" and
// the line's.
struct Fund {
  std::string key;
  std::string summary;
};

// The type, line ID and amount are passed in because they differ between a whole payment and one
// line of an invoice; customer, date and number come from the record. The date element is written
// even when empty, while customer and number are left out when the record has none.
std::string Summary(pugi::xml_node r, const std::string& id, const char* type, const std::string& lineId,
                    const std::string& amount) {
  namespace xml = platform::xml;
  std::string body = "<ReceivePaymentToDepositRet><TxnID>" + xml::EscapeText(id) + "</TxnID>";
  if (!lineId.empty()) body += "<TxnLineID>" + xml::EscapeText(lineId) + "</TxnLineID>";
  body += std::string("<TxnType>") + type + "</TxnType>";
  if (auto c = xml::Child(r, "CustomerRef")) body += Serialize(c);
  body += "<TxnDate>" + xml::EscapeText(ChildValue(r, "TxnDate")) + "</TxnDate>";
  if (auto ref = xml::Child(r, "RefNumber")) body += Serialize(ref);
  body += "<Amount>" + xml::EscapeText(amount) + "</Amount>";
  body += "</ReceivePaymentToDepositRet>";
  return body;
}

// Drops a leading minus, so "-25.00" becomes "25.00": a payment line lowers its invoice, but the
// fund waiting for deposit is shown as a plain amount. Other texts are merely trimmed.
std::string Positive(const std::string& amount) {
  std::string_view a = platform::Trim(amount);
  return std::string(!a.empty() && a[0] == '-' ? a.substr(1) : a);
}

// The funds a stored record holds for deposit.
std::vector<Fund> FundsOf(CompanyFile& file, pugi::xml_node ret, std::string_view type, const std::string& id) {
  std::vector<Fund> out;
  if (type == "ReceivePayment" || type == "SalesReceipt") {
    // A payment deposited straight to another account gives an empty list, and IndexDeposits then
    // leaves it without a row.
    if (IsUndeposited(ret))
      out.push_back({id, Summary(ret, id, type == "ReceivePayment" ? "ReceivePayment" : "SalesReceipt", "",
                                 ChildValue(ret, "TotalAmount"))});
    return out;
  }
  // An invoice's lines of payment items that deposit to Undeposited Funds.
  for (auto line : platform::xml::Children(ret, "InvoiceLineRet")) {
    auto item = platform::xml::Child(line, "ItemRef");
    if (!item) continue;
    std::optional<CompanyFile::Row> row;
    // The name is tried only when the line gives no ListID; an ID that finds nothing does not fall
    // back to the name.
    if (auto listId = ChildValue(item, "ListID"); !listId.empty()) row = file.ById(listId);
    else if (const TypeInfo* t = FindType("ItemPayment")) row = file.ByName(ChildValue(item, "FullName"), {t});
    // An ID can belong to any kind of record, so the type is checked before the item's deposit
    // account is read.
    if (!row || row->type != "ItemPayment") continue;
    pugi::xml_document d;
    if (!platform::xml::Parse(d, row->xml).ok || !IsUndeposited(d.document_element())) continue;
    std::string lineId = ChildValue(line, "TxnLineID");
    out.push_back({id + "/" + lineId, Summary(ret, id, "Invoice", lineId, Positive(ChildValue(line, "Amount")))});
  }
  return out;
}

// Callers read this before deleting the deposit's links, as afterwards nothing tells which
// payments it held.
std::vector<std::string> DepositedBy(Db& db, std::string_view depositId) {
  std::vector<std::string> out;
  Stmt s(db, "SELECT payment_id FROM deposit_payments WHERE deposit_id=?");
  s.Bind(1, depositId);
  while (s.Step()) out.push_back(s.Text(0));
  return out;
}

// Works the flag out anew from the links instead of setting it, so a payment still named by
// another deposit stays deposited. The links must be up to date before the call. A key without a
// row in to_deposit changes nothing.
void MarkDeposited(Db& db, const std::vector<std::string>& paymentIds) {
  Stmt s(db, "UPDATE to_deposit SET deposited=EXISTS(SELECT 1 FROM deposit_payments WHERE "
             "payment_id=?1) WHERE payment_id=?1");
  for (auto& id : paymentIds) {
    s.Bind(1, id).Run();
    s.Reset();
  }
}
}  // namespace

// Keeps the deposit indexes in step with a deposit or payment just stored.
void CompanyFile::IndexDeposits(pugi::xml_node ret, const TypeInfo& type, const std::string& id) {
  // Runs after the record's own row is written, since the order of the funds is taken from that
  // row's rowid. Types other than the four named here pass through without effect.
  std::string_view name = type.name;
  if (name == "Deposit") {
    // Starts with the payments the deposit held until now, so that those dropped from it open
    // again. If it held A and B and now holds B and C, the list becomes A, B, B, C: A is reopened,
    // and B and C are marked.
    std::vector<std::string> touched = DepositedBy(*db_, id);
    Stmt del(*db_, "DELETE FROM deposit_payments WHERE deposit_id=?");
    del.Bind(1, id).Run();
    Stmt ins(*db_, "INSERT OR IGNORE INTO deposit_payments(deposit_id,payment_id) VALUES(?,?)");
    // Searched at any depth below the record. A payment named twice gives one link, because the
    // insert ignores a key that exists.
    for (auto& n : ret.select_nodes(".//PaymentTxnID")) {
      std::string pid(platform::Trim(NodeText(n.node())));
      if (pid.empty()) continue;
      // A payment line of an invoice is named with its line.
      if (auto line = n.node().parent().child("PaymentTxnLineID")) {
        // Trim views the text: it must outlive the view.
        const std::string lineText = NodeText(line);
        if (auto lineId = platform::Trim(lineText); !lineId.empty()) pid += "/" + std::string(lineId);
      }
      ins.Bind(1, id).Bind(2, pid).Run();
      ins.Reset();
      touched.push_back(pid);
    }
    MarkDeposited(*db_, touched);
  } else if (name == "ReceivePayment" || name == "SalesReceipt" || name == "Invoice") {
    // The record's funds replace what it held before (a line may be gone).
    Stmt del(*db_, "DELETE FROM to_deposit WHERE payment_id=?1 OR payment_id LIKE ?1 || '/%'");
    // The slash in the pattern limits it to lines of this very transaction, so an ID that merely
    // begins with the same characters is not touched.
    del.Bind(1, id).Run();
    // In the order of the records, the lines of one after another.
    Stmt s(*db_,
           "INSERT INTO to_deposit(rowid,payment_id,deposited,summary) VALUES("
           "(SELECT rowid FROM records WHERE id=?1) * 1000 + ?4,?2,"
           "EXISTS(SELECT 1 FROM deposit_payments WHERE payment_id=?2),?3) "
           "ON CONFLICT(payment_id) DO UPDATE SET deposited=excluded.deposited,summary=excluded.summary");
    // The record's rowid times 1000 plus this counter gives the place: funds of record 7 get 7000,
    // 7001 and so on, all before record 8 at 8000. The ranges stay apart as long as a record holds
    // fewer than 1000 funds.
    std::int64_t n = 0;
    for (const auto& f : FundsOf(*this, ret, name, id)) {
      s.Bind(1, id).Bind(2, f.key).Bind(3, f.summary).Bind(4, n++).Run();
      s.Reset();
    }
  }
}

std::shared_ptr<CompanyFile> CompanyFile::Open(const std::string& path) {
  if (path.empty()) NotFound(path);
  std::string key = CanonicalPath(path);
  // The map holds weak pointers, so it does not keep a file open. An expired entry falls through
  // and is replaced below by the new object.
  auto it = t_open.find(key);
  if (it != t_open.end())
    if (auto f = it->second.lock()) return f;
  std::error_code ec;
  // Directories and missing paths stop here, before a database connection is tried.
  if (!std::filesystem::is_regular_file(key, ec)) NotFound(path);
  // A file that is no company file (empty, of another program, another
  // database) is refused before anything could write it: the journal mode
  // set below would turn an empty file into a database and rewrite another
  // database's header.
  if (!IsCompanyFile(key)) NotFound(path);
  std::unique_ptr<Db> db;
  try {
    db = std::make_unique<Db>(key, false);
    Configure(*db);
    Stmt s(*db, "SELECT value FROM meta WHERE key='format'");
    // The format is read once more through the connection that will be used. This NotFound is
    // raised inside the try, and the catch below lets it through unchanged by its number.
    if (!s.Step() || s.Text(0) != kFormatTag) NotFound(path);
  } catch (const platform::ComponentError& e) {
    if (e.Number == platform::qbxmlrp::rperr::kCompanyFileNotFound) throw;
    NotFound(path);
  }
  std::shared_ptr<CompanyFile> f(new CompanyFile(key, std::move(db)));
  // Stands outside the try, so an error while building indexes keeps its own number. The file is
  // entered in the map only afterwards, so one whose build failed is not handed out to the next
  // caller.
  f->EnsureIndexes();
  t_open[key] = f;
  return f;
}

// Makes a new file and never overwrites one. The index tables are created and marked current at
// once, so a later Open finds nothing to build.
std::shared_ptr<CompanyFile> CompanyFile::Create(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec))
    platform::Raise(platform::vb::kFileAlreadyExists, "qbsim", "The file already exists: " + path);
  auto db = std::make_unique<Db>(path, true);
  Configure(*db);
  db->Exec(kSchema);
  db->Exec(kIndexSchema);
  {
    Txn t(*db, true);
    // The two rows are committed together. Until the format row is there, IsCompanyFile refuses
    // the file.
    Stmt s(*db, "INSERT INTO meta(key,value) VALUES('format',?),('indexes',?)");
    s.Bind(1, kFormatTag).Bind(2, kIndexVersion).Run();
    t.Commit();
  }
  // Resolved after the file exists, so that the key matches the one Open works out for the same
  // path.
  std::string key = CanonicalPath(path);
  std::shared_ptr<CompanyFile> f(new CompanyFile(key, std::move(db)));
  t_open[key] = f;
  return f;
}

namespace {
// Files made before cleared statuses were kept get their table on first use.
void EnsureClearedTable(Db& db) {
  db.Exec("CREATE TABLE IF NOT EXISTS cleared(txn_id TEXT NOT NULL, line_id TEXT NOT NULL, "
          "status TEXT NOT NULL, PRIMARY KEY(txn_id, line_id))");
}
}  // namespace

// One status per line of a transaction: setting it again replaces the earlier one.
void CompanyFile::SetCleared(std::string_view txnId, std::string_view lineId, std::string_view status) {
  EnsureClearedTable(*db_);
  Stmt s(*db_, "INSERT OR REPLACE INTO cleared(txn_id,line_id,status) VALUES(?,?,?)");
  s.Bind(1, txnId).Bind(2, lineId).Bind(3, status).Run();
}

// A line without a row has never been given a status and is reported as NotCleared.
std::string CompanyFile::Cleared(std::string_view txnId, std::string_view lineId) {
  EnsureClearedTable(*db_);
  Stmt s(*db_, "SELECT status FROM cleared WHERE txn_id=? AND line_id=?");
  s.Bind(1, txnId).Bind(2, lineId);
  return s.Step() ? s.Text(0) : std::string("NotCleared");
}

// A missing key and an empty value look the same to the caller; the counters below rely on this to
// begin at their first number.
std::string CompanyFile::Meta(std::string_view key) {
  Stmt s(*db_, "SELECT value FROM meta WHERE key=?");
  s.Bind(1, key);
  return s.Step() ? s.Text(0) : std::string();
}

void CompanyFile::SetMeta(std::string_view key, std::string_view value) {
  Stmt s(*db_, "INSERT OR REPLACE INTO meta(key,value) VALUES(?,?)");
  s.Bind(1, key).Bind(2, value).Run();
}

// Keys not listed are ignored, and fields without a row keep the defaults of HostInfo.
HostInfo CompanyFile::Host() {
  HostInfo h;
  Stmt s(*db_, "SELECT key, value FROM host");
  bool any = false;
  while (s.Step()) {
    any = true;
    std::string k = s.Text(0), v = s.Text(1);
    if (k == "ProductName") h.productName = v;
    else if (k == "MajorVersion") h.majorVersion = v;
    else if (k == "MinorVersion") h.minorVersion = v;
    else if (k == "Country") h.country = v;
    else if (k == "SupportedQBXMLVersion") h.supportedVersions = platform::Split(v, ",");
    else if (k == "IsOnline") h.online = v == "1";
    else if (k == "IsAutomaticLogin") h.automaticLogin = v == "1";
    else if (k == "QBFileMode") h.fileMode = v;
  }
  (void)any;
  // Has to wait until the loop is done: the rows come in no set order, and the default list
  // depends on the country.
  if (h.supportedVersions.empty()) h.supportedVersions = DefaultVersions(h.country);
  return h;
}

// Stores the version list already filled in, joined by commas as Host splits it. After that the
// list in the file counts, and a country changed by itself no longer alters it.
void CompanyFile::SetHost(const HostInfo& h) {
  std::string versions;
  auto list = h.supportedVersions.empty() ? DefaultVersions(h.country) : h.supportedVersions;
  for (auto& v : list) {
    if (!versions.empty()) versions += ',';
    versions += v;
  }
  Stmt s(*db_, "INSERT OR REPLACE INTO host(key,value) VALUES(?,?)");
  // One statement serves every pair, so it is reset after each run before the next values are
  // bound.
  auto put = [&](const char* k, const std::string& v) {
    s.Bind(1, k).Bind(2, v).Run();
    s.Reset();
  };
  put("ProductName", h.productName);
  put("MajorVersion", h.majorVersion);
  put("MinorVersion", h.minorVersion);
  put("Country", h.country);
  put("SupportedQBXMLVersion", versions);
  put("IsOnline", h.online ? "1" : "0");
  put("IsAutomaticLogin", h.automaticLogin ? "1" : "0");
  put("QBFileMode", h.fileMode);
}

std::string CompanyFile::Single(std::string_view name) {
  Stmt s(*db_, "SELECT xml FROM singles WHERE name=?");
  s.Bind(1, name);
  return s.Step() ? s.Text(0) : std::string();
}

void CompanyFile::SetSingle(std::string_view name, const std::string& xml) {
  Stmt s(*db_, "INSERT OR REPLACE INTO singles(name,xml) VALUES(?,?)");
  s.Bind(1, name).Bind(2, xml).Run();
}

// Gives IDs of the form hexadecimal counter, dash, seconds. Lists and transactions count
// separately: the first list record at time 1000 is "80000001-1000", the first transaction
// "10-1000", the next "11-1000".
std::string CompanyFile::NextId(bool list, std::int64_t now) {
  const char* key = list ? "next_list" : "next_txn";
  std::string cur = Meta(key);
  std::uint64_t n = list ? 0x80000001ull : 0x10ull;
  if (!cur.empty()) n = std::uint64_t(platform::ParseInt(cur).value_or(std::int64_t(n)));
  // The following number is saved at once, in decimal, so two calls in a row give different IDs
  // even within the same second.
  SetMeta(key, platform::IntToText(std::int64_t(n + 1)));
  static const char* hex = "0123456789ABCDEF";
  std::string h;
  // Takes the lowest four bits each time and puts their digit in front: 0x1F gives "F", then "1F".
  for (std::uint64_t v = n; v; v >>= 4) h.insert(h.begin(), hex[v & 15]);
  if (h.empty()) h = "0";
  // The part after the dash is the record's time, moved by the file's own
  // seconds where it has any (a generated company: see SetIdSeconds).
  return h + "-" + platform::IntToText(now + platform::ParseInt(Meta("id_seconds")).value_or(0));
}

// The value is added to the time part of IDs made from now on: with 5 set, a record made at 1000
// ends in "-1005". IDs already given stay as they are.
void CompanyFile::SetIdSeconds(std::int64_t seconds) { SetMeta("id_seconds", platform::IntToText(seconds)); }

// Counts up from 1, apart from the counters that NextId uses.
std::int64_t CompanyFile::NextTxnNumber() {
  std::int64_t n = platform::ParseInt(Meta("next_txn_number")).value_or(1);
  SetMeta("next_txn_number", platform::IntToText(n + 1));
  return n;
}

namespace {

// The transactions whose open amount stands on a name's balance, the
// reference naming it, the element holding the amount (the first of them the
// record has) and the amount's sign on the balance.
struct OpenAmountRule {
  std::string_view type, nameRef, field, fallback;
  int sign;
};
// What the name still owes, or is still owed on a bill, counts up; credits and unused payments
// count down. An invoice with 100.00 remaining puts 100.00 on its customer, an unused payment of
// 30.00 takes 30.00 off. A Bill without OpenAmount counts with its AmountDue.
constexpr OpenAmountRule kOpenAmounts[] = {
    {"Invoice", "CustomerRef", "BalanceRemaining", "", +1},
    {"Charge", "CustomerRef", "BalanceRemaining", "", +1},
    {"CreditMemo", "CustomerRef", "CreditRemaining", "", -1},
    {"ReceivePayment", "CustomerRef", "UnusedPayment", "", -1},
    {"Bill", "VendorRef", "OpenAmount", "AmountDue", +1},
    {"VendorCredit", "VendorRef", "OpenAmount", "", -1},
};

// A null result means the type leaves no open amount on a name; KeepBalances then goes by the
// postings alone.
const OpenAmountRule* OpenAmountRuleOf(std::string_view type) {
  for (const auto& r : kOpenAmounts)
    if (r.type == type) return &r;
  return nullptr;
}

// Amounts in ten-thousandths, as Currency keeps them.
std::int64_t Amount(std::string_view text) {
  // "12.50" gives 125000. A text that is empty or no amount counts as zero instead of raising an
  // error.
  return platform::Currency::Parse(platform::Trim(text)).value_or(platform::Currency()).Raw();
}

struct StandsOn {
  std::string nameId;
  std::int64_t amount = 0;
};

// What a transaction leaves open on its name's balance.
StandsOn OpenAmountOf(pugi::xml_node ret, const OpenAmountRule& rule) {
  // The ID stays empty when the record does not name anyone by ListID, and KeepBalances then skips
  // the amount.
  StandsOn s;
  s.nameId = ChildValue(ret.child(std::string(rule.nameRef).c_str()), "ListID");
  auto field = ret.child(std::string(rule.field).c_str());
  if (!field && !rule.fallback.empty()) field = ret.child(std::string(rule.fallback).c_str());
  if (field) s.amount = rule.sign * Amount(NodeText(field));
  return s;
}

// The way back from Amount to the text in a record: 125000 gives "12.50".
std::string MoneyText(std::int64_t amount) { return platform::Currency::FromRaw(amount).ToFixed(2); }

}  // namespace

// Adds delta to one record and climbs through its parents. With own set, the first record gets it
// on Balance and TotalBalance, and those above on TotalBalance alone: 50.00 on a job raises both
// of the job's fields but just the customer's total. An unknown ID or an unreadable record ends
// the climb quietly.
void CompanyFile::AddToBalances(std::string id, std::int64_t delta, bool own) {
  // Names nest a few levels deep; the bound only guards a broken parent chain.
  for (int level = 0; delta != 0 && !id.empty() && level < 32; ++level, own = false) {
    auto row = ById(id);
    if (!row) return;
    const TypeInfo* type = FindType(row->type);
    pugi::xml_document d;
    if (!type || !platform::xml::Parse(d, row->xml).ok) return;
    auto ret = d.document_element();
    bool changed = false;
    for (const char* field : {"Balance", "TotalBalance"}) {
      auto f = ret.child(field);
      // A field the record does not have is left out, not created.
      if (!f || (!own && std::string_view(field) == "Balance")) continue;
      f.text().set(MoneyText(Amount(NodeText(f)) + delta).c_str());
      changed = true;
    }
    // Store rather than Put: the new balance must be written without starting another round of
    // balance keeping for this record.
    if (changed) Store(ret, *type);
    id = ChildValue(ret.child("ParentRef"), "ListID");
  }
}

// Compares the shares the transaction has now with those kept from its last storing and moves just
// the difference. An empty node for now means removal: nothing is left, so all kept shares are
// taken off. With apply false the shares are recorded and no balance changes.
void CompanyFile::KeepBalances(const std::string& id, pugi::xml_node now, const TypeInfo& type, bool apply) {
  Shares is;
  if (now) {
    if (const OpenAmountRule* rule = OpenAmountRuleOf(type.name)) {
      StandsOn s = OpenAmountOf(now, *rule);
      // Names and accounts share one map keyed by ID, and amounts are added, so a holder reached
      // in more than one way gets their sum.
      if (!s.nameId.empty()) is[s.nameId] += s.amount;
    }
    AddPostingShares(now, type, is);
    // Zero shares are dropped so that a holder whose postings cancel out looks the same as one
    // never named; the comparison below then finds no difference.
    std::erase_if(is, [](const auto& share) { return share.second == 0; });
  }
  Shares was;
  {
    Stmt s(*db_, "SELECT holder_id, amount FROM kept_shares WHERE txn_id=?");
    s.Bind(1, id);
    while (s.Step()) was[s.Text(0)] = s.Int(1);
  }
  // A change that leaves the shares alone, such as a new memo, rewrites no balance.
  if (is == was) return;
  // An invoice going from 100.00 to 80.00 for the same customer gives that customer -20.00. Moved
  // to another customer at 80.00, the first loop takes 100.00 off the old one and the second puts
  // 80.00 on the new one.
  if (apply) {
    // Moved to another name or account: its share goes along.
    for (const auto& [holder, amount] : was)
      if (auto n = is.find(holder); n == is.end() || n->second != amount)
        AddToBalances(holder, (n == is.end() ? 0 : n->second) - amount, true);
    for (const auto& [holder, amount] : is)
      if (!was.count(holder)) AddToBalances(holder, amount, true);
  }
  // The old rows are replaced whole, so holders no longer named disappear and the next change
  // starts from what was applied now.
  Stmt del(*db_, "DELETE FROM kept_shares WHERE txn_id=?");
  del.Bind(1, id).Run();
  Stmt ins(*db_, "INSERT INTO kept_shares(txn_id, holder_id, amount) VALUES(?,?,?)");
  for (const auto& [holder, amount] : is) {
    ins.Bind(1, id).Bind(2, holder).Bind(3, amount).Run();
    ins.Reset();
  }
}

namespace {
// The records whose TotalBalance counts those under them.
bool HoldsTotals(std::string_view type) { return type == "Customer" || type == "Account"; }
}  // namespace

// When a customer or account changes its parent or is removed, its total leaves the old chain and
// joins the new one. A record not stored before has nothing to move.
void CompanyFile::MoveTotals(const std::optional<Row>& old, pugi::xml_node now) {
  pugi::xml_document od;
  if (!old || !platform::xml::Parse(od, old->xml).ok) return;
  pugi::xml_node before = od.document_element();
  std::string wasParent = ChildValue(before.child("ParentRef"), "ListID");
  std::string isParent = now ? ChildValue(now.child("ParentRef"), "ListID") : std::string();
  if (wasParent == isParent) return;
  // The total as stored is what the old parents have counted, so that is what moves. An account of
  // 200.00 going from A to B takes 200.00 off A and the parents of A, and adds it to B and its
  // parents. An empty parent ID makes its call do nothing.
  std::int64_t total = Amount(ChildValue(before, "TotalBalance"));
  AddToBalances(wasParent, -total, false);
  AddToBalances(isParent, total, false);
}

// The comparisons have to come before Store, as ById must still give the old row. For a
// transaction the shares are recorded even when balances are not to be kept, so that a later
// change or removal knows what to take off.
void CompanyFile::Put(pugi::xml_node ret, const TypeInfo& type, Balances balances) {
  const std::string id = ChildValue(ret, type.txn ? "TxnID" : "ListID");
  if (type.txn) KeepBalances(id, ret, type, balances == Balances::Kept);
  else if (balances == Balances::Kept && HoldsTotals(type.name)) MoveTotals(ById(id), ret);
  if (balances == Balances::Kept && MovesStock(type.name)) KeepQuantities(ById(id), ret, type.name);
  Store(ret, type);
}

// Writes the record and what is derived from it, without touching balances or stock. AddToBalances
// relies on that.
void CompanyFile::Store(pugi::xml_node ret, const TypeInfo& type) {
  auto ix = IndexRecord(ret, type);
  if (ix.id.empty())
    platform::Raise(platform::vb::kInvalidProcedureCall, "QbSim",
                    std::string("A ") + type.name + " record without its ID cannot be stored.");
  // An upsert instead of a replace, because a replaced row would get a new rowid: the summary
  // would lose its record, and the record its place in the order.
  Stmt s(*db_,
         "INSERT INTO records(id,type,grp,name,ref_number,txn_date,entity_id,entity_name,"
         "account_id,account_name,parent_id,active,paid,created,modified,xml) "
         "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16) "
         "ON CONFLICT(id) DO UPDATE SET type=?2,grp=?3,name=?4,ref_number=?5,txn_date=?6,"
         "entity_id=?7,entity_name=?8,account_id=?9,account_name=?10,parent_id=?11,active=?12,"
         "paid=?13,created=?14,modified=?15,xml=?16");
  // Turns an empty text into NULL, so that a missing value is not stored as an empty one.
  auto opt = [](const std::string& v) { return v.empty() ? std::optional<std::string>() : v; };
  s.Bind(1, ix.id).Bind(2, ix.type).BindOpt(3, opt(ix.group)).BindOpt(4, opt(ix.name));
  s.BindOpt(5, opt(ix.refNumber)).BindOpt(6, opt(ix.txnDate)).BindOpt(7, opt(ix.entityId));
  s.BindOpt(8, opt(ix.entityName)).BindOpt(9, opt(ix.accountId)).BindOpt(10, opt(ix.accountName));
  s.BindOpt(11, opt(ix.parentId));
  if (ix.active) s.Bind(12, *ix.active); else s.BindNull(12);
  if (ix.paid) s.Bind(13, *ix.paid); else s.BindNull(13);
  std::string text = Serialize(ret);
  s.Bind(14, ix.created).Bind(15, ix.modified).Bind(16, text);
  s.Run();
  if (type.txn) {
    // Comes after the insert above, which gives a new record the rowid looked up here. The summary
    // is made from the same text that was just stored.
    Stmt summary(*db_, "INSERT OR REPLACE INTO txn_summary(rowid, summary) "
                       "VALUES((SELECT rowid FROM records WHERE id=?), ?)");
    summary.Bind(1, ix.id).Bind(2, TransactionSummaryOf(type.name, text)).Run();
  }
  IndexDeposits(ret, type, ix.id);
}

// For records held as text. A text that does not parse raises an error with the parser's
// description, and nothing is stored.
void CompanyFile::PutText(const std::string& xml, const TypeInfo& type) {
  pugi::xml_document doc;
  auto r = platform::xml::Parse(doc, xml);
  if (!r.ok)
    platform::Raise(platform::vb::kInvalidProcedureCall, "QbSim", "Bad record text: " + r.error);
  Put(doc.document_element(), type);
}

std::optional<CompanyFile::Row> CompanyFile::ById(std::string_view id) {
  Stmt s(*db_, "SELECT rowid,id,type,name,xml,modified,created FROM records WHERE id=?");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return Row{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5), s.Int(6)};
}

// The types are tried in the order given and the first match wins, so with several types the order
// of the list settles a name they share. The name is compared without regard to case and must be
// the one IndexRecord chose, such as a full name or a sales rep's initials.
std::optional<CompanyFile::Row> CompanyFile::ByName(std::string_view fullName,
                                                    const std::vector<const TypeInfo*>& types) {
  Stmt s(*db_,
         "SELECT rowid,id,type,name,xml,modified,created FROM records "
         "WHERE name=? COLLATE NOCASE AND type=?");
  for (auto t : types) {
    s.Bind(1, fullName).Bind(2, t->name);
    if (s.Step()) return Row{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5), s.Int(6)};
    // Needed before the same statement can be bound to the next type.
    s.Reset();
  }
  return std::nullopt;
}

// Takes the record's effects back before deleting it, while its old text can still be read. An ID
// that is not stored simply matches nothing. No entry is made in the deleted table; that is
// LogDeleted's part.
void CompanyFile::Remove(std::string_view id) {
  if (auto old = ById(id)) {
    const TypeInfo* type = FindType(old->type);
    // The empty node stands for a record that is gone, so every kept share is taken off the
    // balances.
    if (type && type->txn) KeepBalances(old->id, pugi::xml_node(), *type, true);
    else if (HoldsTotals(old->type)) MoveTotals(old, pugi::xml_node());
    if (MovesStock(old->type)) KeepQuantities(old, pugi::xml_node(), old->type);
  }
  // Must run before the record is deleted, since the summary is found through the record's rowid.
  Stmt summary(*db_, "DELETE FROM txn_summary WHERE rowid=(SELECT rowid FROM records WHERE id=?)");
  summary.Bind(1, id).Run();
  Stmt s(*db_, "DELETE FROM records WHERE id=?");
  s.Bind(1, id).Run();
  Stmt payment(*db_, "DELETE FROM to_deposit WHERE payment_id=?1 OR payment_id LIKE ?1 || '/%'");
  payment.Bind(1, id).Run();
  // If the record was a deposit, the payments it held wait for deposit again, unless another
  // deposit names them. The links are deleted before the marks are worked out.
  std::vector<std::string> held = DepositedBy(*db_, id);
  if (held.empty()) return;
  Stmt deposit(*db_, "DELETE FROM deposit_payments WHERE deposit_id=?");
  deposit.Bind(1, id).Run();
  MarkDeposited(*db_, held);
}

// Takes the key in the form of Fund, a transaction ID or ID, "/" and line ID. A fund already
// deposited is found too, as its row stays with the flag set.
std::string CompanyFile::FundSummary(std::string_view key) {
  Stmt s(*db_, "SELECT summary FROM to_deposit WHERE payment_id=?");
  s.Bind(1, key);
  return s.Step() ? s.Text(0) : std::string();
}

// Adds a row and changes nothing else, so it can be called before or after Remove.
void CompanyFile::LogDeleted(bool list, const std::string& delType, const std::string& id,
                             const std::string& nameOrRef, std::int64_t created,
                             std::int64_t deleted) {
  Stmt s(*db_,
         "INSERT INTO deleted(kind,del_type,id,name,created,deleted) VALUES(?,?,?,?,?,?)");
  s.Bind(1, list ? "List" : "Txn").Bind(2, delType).Bind(3, id).Bind(4, nameOrRef);
  s.Bind(5, created).Bind(6, deleted).Run();
}

// The three countries replace the list outright instead of adding to it: "CA" ends at CA3.0 and
// has no 13.0. Any other country, or none, gets the long list.
std::vector<std::string> DefaultVersions(const std::string& country) {
  std::vector<std::string> v = {"1.0", "1.1", "2.0", "2.1", "3.0", "4.0", "4.1", "5.0",
                                "6.0", "7.0", "8.0", "9.0", "10.0", "11.0", "12.0", "13.0"};
  if (IEquals(country, "CA")) v = {"1.0", "1.1", "2.0", "2.1", "3.0", "CA2.0", "CA3.0"};
  else if (IEquals(country, "UK")) v = {"1.0", "1.1", "2.0", "2.1", "3.0", "UK2.0", "UK3.0"};
  else if (IEquals(country, "AU")) v = {"1.0", "1.1", "2.0", "OZ2.0"};
  return v;
}

}  // namespace QbSim
