/*
 * Soaks a sync program against a simulated QuickBooks company: it generates the books, lets the
 * program fill a database, then repeats cycles of random changes, a refresh and a comparison.
 * Changes come from OtherUser, which looks at a fresh snapshot of the books (Read) and answers
 * with one Step; Soak sends it and counts it as made or refused. The program runs as a child
 * process, sometimes with a planned request fault or with its server connections killed. After a
 * run that exits 0, the database is compared with what the row oracle derives from the company
 * file. Differences gather as findings in the Result.
 */
#include "tools/soak/Soak.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/ado/Ado.h"
#include "platform/qbxmlrp/RequestProcessor.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"
#include "qbsim/QbSim.h"
#include "tools/roworacle/RowOracle.h"

// POSIX leaves it to the program to declare this; RunProgram copies the soak's environment from
// it.
extern char** environ;

namespace soak {

namespace fs = std::filesystem;
namespace xml = platform::xml;

namespace {

// ---------------------------------------------------------------- the program

struct Ran {
  // Stays -1 when the fork or the wait fails, and is -1 too for a program ended by a signal. 127
  // can also mean that the child could not open its files or start the program.
  int status = -1;
  std::string out, err;
};

// A file that cannot be opened reads as empty text, not as an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The program as a script runs it: no input, its output kept in files of the
// soak's folder, the soak's own environment for its machine-level files.
// `during`, when given, runs on a thread of its own while the program does.
Ran RunProgram(const Options& o, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::function<void()>& during = {}) {
  // Both files are cut to nothing at each run, so they hold the output of the latest run alone.
  const fs::path out = fs::path(o.work) / "program.out", err = fs::path(o.work) / "program.err";
  std::vector<std::string> all{o.program};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers lead into the strings of `all`, which must not change until execve has used
  // them; the null entry marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The soak's environment is copied except for the variables that `env` sets anew, so the program
  // finds one value for each of those.
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    bool replaced = false;
    // Compares the name with its equals sign: for QBSIM_COMPANY=x the first 14 characters must
    // agree, so a variable whose name merely begins the same way is kept. Each entry of `env` must
    // hold an equals sign.
    for (const auto& n : env) replaced = replaced || s.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
    if (!replaced) envText.push_back(s);
  }
  envText.insert(envText.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Everything that allocates memory is done before this point; the child only opens files, moves
  // descriptors and starts the program.
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o1 = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int o2 = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // _exit, not exit: the child holds a copy of the soak's buffers and objects, and must neither
    // flush the one nor destroy the other.
    if (in < 0 || o1 < 0 || o2 < 0) _exit(127);
    dup2(in, 0);
    dup2(o1, 1);
    dup2(o2, 2);
    // Returns only when the program could not be started. The path is used as given, without a
    // search through PATH.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Ran r;
  std::thread beside;
  // Started after the fork, so the child is not copied while this thread runs.
  if (pid > 0 && during) beside = std::thread(during);
  int status = 0;
  const bool waited = pid > 0 && waitpid(pid, &status, 0) >= 0;
  // Joined before any return, because destroying a thread that is still joinable ends the process.
  // A `during` that outlasts the program therefore holds up the result.
  if (beside.joinable()) beside.join();
  if (!waited) return r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

// ---------------------------------------------------------------- the company as it stands

struct Name {
  // `seq` is the record's EditSequence, which a Mod request must send back; `parent` is the ListID
  // of the record above, empty at the top of the list.
  std::string id, seq, name, fullName, parent;
  int sublevel = 0;
  bool active = true;
};
// `party` is the ListID of whatever reference the reader asked for: the customer, the vendor or,
// for a build, its assembly. A journal entry is read without one.
struct Txn {
  std::string id, seq, party, type;
  // What remains open on an invoice; 0 when the record has no BalanceRemaining or it is not a
  // number.
  double balance = 0;
  std::vector<std::string> lines;                       // TxnLineIDs of the kind the soak changes
  std::vector<std::pair<std::string, double>> applied;  // a payment's invoices and amounts
  std::vector<std::pair<std::string, std::string>> journalLines;  // a journal entry's TxnLineIDs and sides
};

// A snapshot that owns all its records. The pointers OtherUser picks lead into these lists, so a
// snapshot must outlive the making of its step; the step itself keeps only copied text.
struct Books {
  std::vector<Name> customers, vendors, items, classes, accounts;
  // The inventory parts and assemblies, whose stock the soak moves.
  std::vector<Name> parts, assemblies;
  // Whether the books keep sales orders: an edition without them (QuickBooks
  // Pro) has none, and the program passes over their table.
  bool salesOrders = false;
  // Whether the edition keeps builds of assemblies (those outside the US do not).
  bool buildsKept = false;
  // The items, terms and other names whose type QuickBooks' windows can
  // change, each with its type.
  std::vector<std::pair<Name, std::string>> convertible;
  // The ListID of the first account of each type in the dump. Empty when there is none, and then
  // the changes that need such an account are passed over.
  std::string incomeAccount, expenseAccount, bankAccount, receivablesAccount;
  std::vector<Txn> invoices, payments, bills, journals, builds;
};

bool IsTrue(const std::string& s) { return s == "true" || s == "1"; }

// Takes a new dump of the whole company at each call and sorts its records by element name.
// Records of kinds not named here are ignored.
Books Read(const std::string& company) {
  Books b;
  // Asked of the edition, since a company that keeps builds may have none yet. Sales orders are
  // judged the other way, by finding at least one in the dump.
  b.buildsKept = QbSim::EditionKeeps(QbSim::GetHost(company).country, "BuildAssembly");
  pugi::xml_document d;
  auto parsed = xml::Parse(d, QbSim::Dump(company));
  (void)parsed;
  auto name = [](pugi::xml_node r) {
    Name n;
    n.id = xml::ChildText(r, "ListID");
    n.seq = xml::ChildText(r, "EditSequence");
    n.name = xml::ChildText(r, "Name");
    n.fullName = xml::ChildText(r, "FullName");
    // With the name standing in for a missing full name, NameRoom finds no parent part in front of
    // it and allows the whole length.
    if (n.fullName.empty()) n.fullName = n.name;
    n.parent = xml::ChildText(xml::Child(r, "ParentRef"), "ListID");
    n.sublevel = int(platform::ParseInt(xml::ChildText(r, "Sublevel")).value_or(0));
    // Only an IsActive that is present and not true makes a record inactive; a record without the
    // element counts as active.
    n.active = !(xml::Child(r, "IsActive") && !IsTrue(xml::ChildText(r, "IsActive")));
    return n;
  };
  auto txn = [](pugi::xml_node r, const char* party, const char* line) {
    Txn t;
    t.id = xml::ChildText(r, "TxnID");
    t.seq = xml::ChildText(r, "EditSequence");
    // Drops the last three letters of the element name: InvoiceRet becomes Invoice.
    t.type = std::string(r.name()).substr(0, std::string(r.name()).size() - 3);
    t.party = xml::ChildText(xml::Child(r, party), "ListID");
    t.balance = platform::ParseDouble(xml::ChildText(r, "BalanceRemaining")).value_or(0);
    for (auto l : xml::Children(r, line)) t.lines.push_back(xml::ChildText(l, "TxnLineID"));
    for (auto a : xml::Children(r, "AppliedToTxnRet"))
      t.applied.push_back({xml::ChildText(a, "TxnID"), platform::ParseDouble(xml::ChildText(a, "Amount")).value_or(0)});
    return t;
  };
  // The dump's root holds one message set, whose children are the responses and whose
  // grandchildren are the records.
  for (auto rs : xml::ChildElements(d.document_element().first_child()))
    for (auto r : xml::ChildElements(rs)) {
      std::string_view n = r.name();
      // Stands apart from the chain below so that a service item is entered twice: here as
      // convertible, and there among the items.
      if (n == "ItemServiceRet" || n == "ItemNonInventoryRet" || n == "ItemOtherChargeRet" ||
          n == "StandardTermsRet" || n == "DateDrivenTermsRet" || n == "OtherNameRet")
        b.convertible.emplace_back(name(r), std::string(n.substr(0, n.size() - 3)));
      if (n == "CustomerRet") b.customers.push_back(name(r));
      else if (n == "VendorRet") b.vendors.push_back(name(r));
      else if (n == "ItemServiceRet") b.items.push_back(name(r));
      else if (n == "ItemInventoryRet") b.parts.push_back(name(r));
      else if (n == "ItemInventoryAssemblyRet") b.assemblies.push_back(name(r));
      else if (n == "BuildAssemblyRet") b.builds.push_back(txn(r, "ItemInventoryAssemblyRef", ""));
      else if (n == "SalesOrderRet") b.salesOrders = true;
      else if (n == "ClassRet") b.classes.push_back(name(r));
      else if (n == "AccountRet") {
        // Entered first, so that the tests below can take the id from the end of the list. Later
        // accounts of a type already found leave the chosen id alone.
        b.accounts.push_back(name(r));
        std::string type = xml::ChildText(r, "AccountType");
        if (type == "Income" && b.incomeAccount.empty()) b.incomeAccount = b.accounts.back().id;
        if (type == "Expense" && b.expenseAccount.empty()) b.expenseAccount = b.accounts.back().id;
        if (type == "Bank" && b.bankAccount.empty()) b.bankAccount = b.accounts.back().id;
        if (type == "AccountsReceivable" && b.receivablesAccount.empty()) b.receivablesAccount = b.accounts.back().id;
      } else if (n == "InvoiceRet") b.invoices.push_back(txn(r, "CustomerRef", "InvoiceLineRet"));
      else if (n == "ReceivePaymentRet") b.payments.push_back(txn(r, "CustomerRef", ""));
      else if (n == "BillRet") b.bills.push_back(txn(r, "VendorRef", "ExpenseLineRet"));
      else if (n == "JournalEntryRet") {
        // The lines are gathered here and not by `txn`, because debit and credit lines are
        // different elements and a later change must state the side of each.
        b.journals.push_back(txn(r, "", ""));
        for (auto l : xml::ChildElements(r))
          if (std::string_view side = l.name(); side == "JournalDebitLine" || side == "JournalCreditLine")
            b.journals.back().journalLines.emplace_back(xml::ChildText(l, "TxnLineID"),
                                                        side == "JournalDebitLine" ? "Debit" : "Credit");
      }
    }
  return b;
}

// ---------------------------------------------------------------- the other user

std::string E(const std::string& s) { return xml::EscapeText(s); }
// Names a record by its ListID, which still holds after a rename; `ref` is the element that wraps
// it.
std::string Ref(const char* ref, const std::string& id) {
  return std::string("<") + ref + "><ListID>" + E(id) + "</ListID></" + ref + ">";
}
// The identity a Mod request begins with. QuickBooks refuses an EditSequence that is no longer
// current, so the name must come from a snapshot taken after the last change.
std::string Head(const Name& n) { return "<ListID>" + E(n.id) + "</ListID><EditSequence>" + E(n.seq) + "</EditSequence>"; }

// The longest texts QuickBooks keeps: a customer's or vendor's name and a
// customer's full name down its jobs; an item's, class's or account's name
// and full name; a memo or a line's description.
constexpr std::size_t kEntityName = 41, kEntityFullName = 209, kListName = 31, kListFullName = 159, kMemo = 4095;

// The records under `n` in its list (their full names begin with its own).
std::size_t LongestTailUnder(const std::vector<Name>& list, const Name& n) {
  // The longest part that follows `n` in any full name below it, colon included: under "A", the
  // record "A:B:C" gives 4. The colon in the prefix keeps "Smithson" from counting as a record
  // under "Smith". 0 when nothing is below.
  std::size_t tail = 0;
  const std::string prefix = n.fullName + ":";
  for (const auto& o : list)
    if (o.fullName.starts_with(prefix))
      tail = std::max(tail, platform::Utf8Length(o.fullName) - platform::Utf8Length(n.fullName));
  return tail;
}
// How long a new name of `n` may be while its full name and those of the
// records under it still fit `fullMax`; 0 when none fits.
std::size_t NameRoom(const std::vector<Name>& list, const Name& n, std::size_t nameMax, std::size_t fullMax) {
  // What the new name cannot have: the parent's part in front and the longest tail behind. With
  // 150 in front and a tail of 30, 180 of a customer's 209 are taken and 29 remain; with 126 and
  // 42, the room of 41 is just the limit of a name.
  const std::size_t taken = platform::Utf8Length(n.fullName) - platform::Utf8Length(n.name) + LongestTailUnder(list, n);
  return taken >= fullMax ? 0 : std::min(nameMax, fullMax - taken);
}
std::string Head(const Txn& t) { return "<TxnID>" + E(t.id) + "</TxnID><EditSequence>" + E(t.seq) + "</EditSequence>"; }
// Builds the doubled wrapping of Add and Mod requests, CustomerAddRq around CustomerAdd. Deletions
// and voids have no inner element and are written out where they are needed.
std::string Rq(const std::string& what, const std::string& body) {
  return "<" + what + "Rq><" + what + ">" + body + "</" + what + "></" + what + "Rq>";
}

// One change of another user: a request, or an item, a term or an other name
// given another type in QuickBooks' windows, which no request does.
struct Step {
  // Not explicit on purpose: OtherUser's methods can return a request's text, or {} for no change,
  // as a Step.
  Step(std::string rq = {}) : request(std::move(rq)) {}
  std::string request;
  // Set together for a change of type, with `request` left empty; Soak::Change looks at recordId
  // to tell the two kinds of step apart.
  std::string recordId, newType;
  bool Empty() const { return request.empty() && recordId.empty(); }
};

// Chooses what another user does next. It sends nothing itself: its only state is the random
// engine and the counter for names. Each draw moves the engine on, so adding or removing one
// alters all later choices of the same seed.
class OtherUser {
 public:
  OtherUser(std::uint32_t seed) : rng_(seed) {}

  // A number from 0 to n - 1. For n of 1 or less it is 0 and nothing is drawn.
  int Pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // Chance(30) holds for the draws 0 to 29 out of 0 to 99.
  bool Chance(int percent) { return Pick(100) < percent; }
  // Null for an empty list, which callers must test; otherwise a pointer into `v`, good only while
  // `v` stands unchanged.
  template <class T>
  const T* Any(const std::vector<T>& v) { return v.empty() ? nullptr : &v[std::size_t(Pick(int(v.size())))]; }

  // Names as people type them: quotes, accents, ampersands and the longest
  // names QuickBooks takes, beside plain ones; each one new.
  std::string NewName(const char* what) {
    // The characters that XML must escape and the letters of more than one byte are here to test
    // escaping and the counting of characters.
    static const char* const kForms[] = {"%s %d", "O'Brien & \"Sons\" %s %d", "Café Müller Ñandú %s %d",
                                         "Zoë’s <Bistro> %s %d", "%s %d Łódź Straße"};
    std::string n = kForms[Pick(5)];
    // Counts up at each call, also for names whose step is later refused, so no number comes twice
    // in a run.
    std::string number = platform::IntToText(++serial_);
    n = platform::ReplaceAll(platform::ReplaceAll(n, "%s", what), "%d", number);
    // Filled to 200 characters here, beyond any name limit, so that the caller's own Cut brings
    // the name exactly to its limit, or just under it where a blank would end it.
    return Chance(15) ? Cut(n, 200, " long") : n;
  }
  // A name cut to `length` characters, filled up with `fill` first; never
  // ending in a blank, which QuickBooks does not keep.
  static std::string Cut(std::string n, std::size_t length, const std::string& fill = {}) {
    // The loops below fill past the length and then take bytes off the end until the count fits,
    // the text is whole UTF-8 and no blank ends it. "Café" cut to 3 loses both bytes of its last
    // letter and gives "Caf".
    n = std::string(platform::Trim(n));
    while (!fill.empty() && platform::Utf8Length(n) < length) n += fill;
    while (platform::Utf8Length(n) > length || !platform::Utf8Valid(n) || (!n.empty() && n.back() == ' ')) n.pop_back();
    return n;
  }
  // Amounts from a cent to millions, to the cent.
  std::string Amount() {
    // The size is drawn first and the amount within it second; a single draw up to the largest top
    // would hardly ever give a small amount.
    static const double kTop[] = {1, 100, 10000, 1000000, 10000000};
    double top = kTop[Pick(5)];
    long long cents = std::uniform_int_distribution<long long>(1, (long long)(top * 100))(rng_);
    // The raw value counts ten-thousandths, hence the factor: 12345 cents become 1234500, which is
    // 123.45.
    return platform::Currency::FromRaw(cents * 100).ToText();
  }
  // A memo or a description, now and then as long as QuickBooks keeps one.
  std::string Memo(const char* what) { return Chance(5) ? Cut(NewName(what), kMemo, " long") : NewName(what); }
  // Writes `n` item lines under the element name `add`, or none when the books have no service
  // item. The same text serves additions and, once given line ids, changes.
  std::string Lines(const Books& b, const char* add, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      const Name* item = Any(b.items);
      if (!item) break;
      out += std::string("<") + add + ">" + Ref("ItemRef", item->id) + "<Desc>" + E(Memo("line")) + "</Desc>";
      // Half the lines give a quantity and a rate and leave the amount to be worked out; the
      // others state the amount alone.
      if (Chance(50))
        out += "<Quantity>" + platform::IntToText(1 + Pick(9)) + "</Quantity><Rate>" + Amount() + "</Rate>";
      else
        out += "<Amount>" + Amount() + "</Amount>";
      out += std::string("</") + add + ">";
    }
    return out;
  }
  // One document in twenty is long, with 100 to 249 lines; the rest have 1 to 40.
  int LineCount() { return Chance(5) ? 100 + Pick(150) : 1 + Pick(40); }

  // Picks one of the requests 1 to `requests` and one of four ways to fail. The count should come
  // from a refresh that ran through, or the fault may lie beyond the last request.
  QbSim::Fault AFault(int requests) {
    QbSim::Fault f;
    f.atRequest = 1 + Pick(requests);
    static const QbSim::Fault::Kind kKinds[] = {QbSim::Fault::Kind::Transport, QbSim::Fault::Kind::Truncated,
                                               QbSim::Fault::Kind::Malformed, QbSim::Fault::Kind::Status};
    f.kind = kKinds[Pick(4)];
    // A status code belongs to this kind alone; the other kinds leave the field as it was made.
    if (f.kind == QbSim::Fault::Kind::Status) f.statusCode = Chance(50) ? 500 : 3170;
    return f;
  }

  // One change, as a request; empty when the books offer nothing to change
  // that way. `what` names it for the findings.
  Step Change(const Books& b, std::string& what) {
    // Customers are split by level: `parents` are at the top, `jobs` are at any depth below.
    // `withJobs` holds the top customers with a job directly under them.
    std::vector<const Name*> parents, jobs, withJobs;
    for (const auto& c : b.customers) (c.sublevel == 0 ? parents : jobs).push_back(&c);
    for (const auto* p : parents)
      if (std::any_of(jobs.begin(), jobs.end(), [&](const Name* j) { return j->parent == p->id; }))
        withJobs.push_back(p);
    auto anyOf = [&](const std::vector<const Name*>& v) { return v.empty() ? nullptr : v[std::size_t(Pick(int(v.size())))]; };
    std::vector<const Txn*> open;
    // Balances are read as floating point, so anything up to half a cent counts as paid.
    for (const auto& i : b.invoices)
      if (i.balance > 0.005) open.push_back(&i);
    // Each number is equally likely, so cases with two labels come up twice as often. The default
    // is the number 24: a case added above it needs a larger count here, or the default is never
    // reached.
    switch (Pick(25)) {
      case 0:
        what = "a customer added";
        return Rq("CustomerAdd", "<Name>" + E(Cut(NewName("Customer"), kEntityName)) + "</Name><Phone>555-" +
                                     platform::IntToText(1000 + Pick(9000)) + "</Phone>");
      case 1: {
        // Under a customer or, now and then, a job, as deep as full names
        // go; some as long as the full name may be.
        const Name* p = Chance(30) ? Any(b.customers) : anyOf(parents);
        if (!p) return {};
        // One more level costs a colon and at least one character, hence the 2. Under a parent of
        // 180 characters the job may have 209 - 180 - 1 = 28; under one of 167, the full 41.
        const std::size_t full = platform::Utf8Length(p->fullName);
        if (full + 2 > kEntityFullName) return {};
        const std::size_t room = std::min(kEntityName, kEntityFullName - full - 1);
        what = "a job added under " + p->fullName;
        return Rq("CustomerAdd", "<Name>" + E(Chance(30) ? Cut(NewName("Job"), room, " deep") : Cut(NewName("Job"), room)) +
                                     "</Name>" + Ref("ParentRef", p->id));
      }
      case 2: case 3: {
        // Customers with jobs are preferred because renaming one also changes the full name of
        // every record below it, which the refresh must carry into rows that were not themselves
        // changed.
        const Name* p = anyOf(withJobs.empty() || Chance(20) ? parents : withJobs);
        if (!p) return {};
        const std::size_t room = NameRoom(b.customers, *p, kEntityName, kEntityFullName);
        if (room == 0) return {};
        what = "customer " + p->fullName + " renamed";
        return Rq("CustomerMod", Head(*p) + "<Name>" + E(Cut(NewName("Renamed"), room)) + "</Name>");
      }
      case 4: {
        const Name* j = anyOf(jobs);
        const Name* p = anyOf(parents);
        // A move to the present parent would change nothing. The target is always a top customer,
        // so a job cannot end up below itself.
        if (!j || !p || p->id == j->parent || p->id == j->id) return {};
        // The job takes its own jobs along, so the longest of them must fit too: 150 for the new
        // parent, the colon, a name of 30 and a tail of 29 make 210, one too many.
        if (platform::Utf8Length(p->fullName) + 1 + platform::Utf8Length(j->name) + LongestTailUnder(b.customers, *j) >
            kEntityFullName)
          return {};
        what = "job " + j->fullName + " moved to " + p->fullName;
        return Rq("CustomerMod", Head(*j) + "<Name>" + E(j->name) + "</Name>" + Ref("ParentRef", p->id));
      }
      case 5: {
        const Name* c = Any(b.customers);
        if (!c) return {};
        what = "customer " + c->fullName + " changed";
        return Rq("CustomerMod", Head(*c) + "<CompanyName>" + E(Cut(NewName("Company"), kEntityName)) + "</CompanyName><Phone>555-" +
                                     platform::IntToText(1000 + Pick(9000)) + "</Phone>");
      }
      case 6: {
        const int kind = Pick(3);
        const Name* n = Any(kind == 0 ? b.customers : kind == 1 ? b.vendors : b.items);
        // No change made here sets a record active again, so the active ones that other cases ask
        // for grow fewer as a soak goes on.
        if (!n || !n->active) return {};
        const char* type = kind == 0 ? "CustomerMod" : kind == 1 ? "VendorMod" : "ItemServiceMod";
        what = std::string(type) + " of " + n->fullName + " made inactive";
        return Rq(type, Head(*n) + "<IsActive>false</IsActive>");
      }
      case 7:
        what = "a vendor added";
        return Rq("VendorAdd", "<Name>" + E(Cut(NewName("Vendor"), kEntityName)) + "</Name>");
      case 8: {
        const Name* v = Any(b.vendors);
        if (!v) return {};
        // Needs no NameRoom: a vendor stands under no other, so only the limit of the name itself
        // counts.
        what = "vendor " + v->fullName + " renamed";
        return Rq("VendorMod", Head(*v) + "<Name>" + E(Cut(NewName("Vendor"), kEntityName)) + "</Name>");
      }
      case 9:
        if (b.incomeAccount.empty()) return {};
        what = "an item added";
        return Rq("ItemServiceAdd", "<Name>" + E(Cut(NewName("Service"), kListName)) +
                                        "</Name><SalesOrPurchase><Desc>" + E(Memo("Service")) + "</Desc><Price>" +
                                        Amount() + "</Price>" + Ref("AccountRef", b.incomeAccount) +
                                        "</SalesOrPurchase>");
      case 10: {
        const Name* i = Any(b.items);
        // A room of 0 stands for both cases, no item at all and no space left, so the test below
        // also guards the use of `i`.
        const std::size_t room = i ? NameRoom(b.items, *i, kListName, kListFullName) : 0;
        if (room == 0) return {};
        what = "item " + i->fullName + " renamed";
        return Rq("ItemServiceMod", Head(*i) + "<Name>" + E(Cut(NewName("Item"), room)) + "</Name>");
      }
      case 11: {
        const bool cls = Chance(50);
        const Name* n = Any(cls ? b.classes : b.accounts);
        // Only classes and accounts at the top of their list are renamed; for any other the room
        // is 0 and the step is empty.
        const std::size_t room = n && n->sublevel == 0 ? NameRoom(cls ? b.classes : b.accounts, *n, kListName, kListFullName) : 0;
        if (room == 0) return {};
        what = std::string(cls ? "class " : "account ") + n->fullName + " renamed";
        return Rq(cls ? "ClassMod" : "AccountMod", Head(*n) + "<Name>" + E(Cut(NewName(cls ? "Class" : "Account"), room)) + "</Name>");
      }
      case 12: case 13: {
        const Name* c = Any(b.customers);
        if (!c || !c->active) return {};
        what = "an invoice added for " + c->fullName;
        return Rq("InvoiceAdd", Ref("CustomerRef", c->id) + "<Memo>" + E(Memo("memo")) + "</Memo>" +
                                    Lines(b, "InvoiceLineAdd", LineCount()));
      }
      case 14: case 15: {
        const Txn* t = Any(b.invoices);
        if (!t) return {};
        // A change that sends no line at all leaves the invoice's lines as they are.
        if (Chance(30)) {
          what = "invoice " + t->id + "'s memo changed";
          return Rq("InvoiceMod", Head(*t) + "<Memo>" + E(Memo("memo")) + "</Memo>");
        }
        // Some lines kept, some removed, some added.
        std::string lines;
        int kept = 0;
        for (const auto& l : t->lines)
          if (Chance(70)) {
            // The id alone keeps a line as it stands. Once a request names any line, those it
            // leaves out are removed from the invoice.
            lines += "<InvoiceLineMod><TxnLineID>" + E(l) + "</TxnLineID></InvoiceLineMod>";
            ++kept;
          }
        int added = Pick(4);
        std::string adds = Lines(b, "InvoiceLineMod", added);
        // In qbXML the id -1 marks a line as new. It is put in before the texts are joined, since
        // afterwards the kept lines would get a second id as well.
        adds = platform::ReplaceAll(adds, "<InvoiceLineMod>", "<InvoiceLineMod><TxnLineID>-1</TxnLineID>");
        // With nothing kept and nothing added the request would name no line, and so would not
        // remove them.
        if (kept + added == 0) return {};
        what = "invoice " + t->id + ": " + platform::IntToText(kept) + " of " + platform::IntToText(int(t->lines.size())) +
               " lines kept, " + platform::IntToText(added) + " added";
        return Rq("InvoiceMod", Head(*t) + lines + adds);
      }
      case 16: {
        const Txn* t = Any(b.invoices);
        if (!t) return {};
        what = "invoice " + t->id + " deleted";
        return "<TxnDelRq><TxnDelType>Invoice</TxnDelType><TxnID>" + E(t->id) + "</TxnID></TxnDelRq>";
      }
      case 17: {
        const Txn* i = open.empty() ? nullptr : open[std::size_t(Pick(int(open.size())))];
        if (!i) return {};
        // Pays all or half of the balance, at least a cent: half of 0.01 would be 0.005, so 0.01
        // is paid. Half of 250.10 is 125.05.
        std::string amount = platform::Currency::FromDouble(std::max(0.01, i->balance * (Chance(50) ? 1.0 : 0.5))).Rounded(2).ToText();
        what = "a payment of " + amount + " applied to invoice " + i->id;
        return Rq("ReceivePaymentAdd", Ref("CustomerRef", i->party) + "<TotalAmount>" + amount +
                                           "</TotalAmount><AppliedToTxnAdd><TxnID>" + E(i->id) +
                                           "</TxnID><PaymentAmount>" + amount + "</PaymentAmount></AppliedToTxnAdd>");
      }
      case 18: {
        const Txn* p = Any(b.payments);
        // A payment spread over several invoices is passed over, since the request below names one
        // new target for one old one.
        if (!p || p->applied.size() != 1) return {};
        const Txn* to = nullptr;
        // The loop runs to its end, so the last open invoice of the same customer is taken, the
        // present one excepted.
        for (const auto* i : open)
          if (i->party == p->party && i->id != p->applied[0].first) to = i;
        if (!to) return {};
        // No more than the new invoice can take: 300 applied before and a balance of 120 give 120.
        std::string amount =
            platform::Currency::FromDouble(std::min(p->applied[0].second, to->balance)).Rounded(2).ToText();
        what = "payment " + p->id + " moved from invoice " + p->applied[0].first + " to " + to->id;
        return Rq("ReceivePaymentMod", Head(*p) + "<AppliedToTxnMod><TxnID>" + E(to->id) + "</TxnID><PaymentAmount>" +
                                           amount + "</PaymentAmount></AppliedToTxnMod>");
      }
      case 19: {
        const Name* v = Any(b.vendors);
        if (!v || !v->active || b.expenseAccount.empty()) return {};
        std::string lines;
        // One to five expense lines, about three in ten of them charged to a customer; up to three
        // item lines follow, in the order qbXML asks for.
        for (int i = 1 + Pick(5); i > 0; --i) {
          const Name* c = Chance(30) ? Any(b.customers) : nullptr;
          lines += "<ExpenseLineAdd>" + Ref("AccountRef", b.expenseAccount) + "<Amount>" + Amount() + "</Amount><Memo>" +
                   E(Memo("expense")) + "</Memo>" + (c ? Ref("CustomerRef", c->id) : std::string()) +
                   "</ExpenseLineAdd>";
        }
        what = "a bill added for " + v->fullName;
        return Rq("BillAdd", Ref("VendorRef", v->id) + lines + Lines(b, "ItemLineAdd", Pick(4)));
      }
      case 20: {
        const Txn* t = Any(b.bills);
        if (!t) return {};
        if (Chance(30)) {
          what = "bill " + t->id + " deleted";
          return "<TxnDelRq><TxnDelType>Bill</TxnDelType><TxnID>" + E(t->id) + "</TxnID></TxnDelRq>";
        }
        std::string lines;
        // Lines not named here are removed, as with invoices. The line with the id -1 comes on top
        // when the books have an expense account.
        for (const auto& l : t->lines)
          if (Chance(60)) lines += "<ExpenseLineMod><TxnLineID>" + E(l) + "</TxnLineID></ExpenseLineMod>";
        if (!b.expenseAccount.empty())
          lines += "<ExpenseLineMod><TxnLineID>-1</TxnLineID>" + Ref("AccountRef", b.expenseAccount) + "<Amount>" +
                   Amount() + "</Amount></ExpenseLineMod>";
        what = "bill " + t->id + "'s expense lines changed";
        return Rq("BillMod", Head(*t) + "<Memo>" + E(Memo("memo")) + "</Memo>" + lines);
      }
      case 21: {
        // The few terms and other names are met about as often as the many items.
        const int pick = Pick(10);
        // Draws 0 to 2 give other names, 3 to 5 terms and 6 to 9 items, that is 30, 30 and 40 in a
        // hundred.
        const std::string_view of = pick < 3 ? "OtherName" : pick < 6 ? "Terms" : "Item";
        std::vector<std::pair<Name, std::string>> kind;
        // Item types share their beginning, the two kinds of terms their ending, so the test
        // differs with the group.
        for (const auto& c : b.convertible)
          if (of == "Item" ? c.second.starts_with("Item") : c.second.ends_with(of)) kind.push_back(c);
        if (of == "OtherName" && (kind.empty() || Chance(40))) {
          // Other names are few: a new one, paid by check, to be made a
          // customer, a vendor or an employee later.
          const std::string name = Cut(NewName("Other"), 31);
          // Two requests travel in one step. The check names its payee by FullName because the new
          // record's ListID is not known yet, so both must use the very same cut name.
          what = "an other name added and paid";
          return Rq("OtherNameAdd", "<Name>" + E(name) + "</Name><CompanyName>" + E(Cut(NewName("Company"), 41)) +
                                        "</CompanyName><OtherNameAddress><Addr1>" + E(Cut(name, 41)) +
                                        "</Addr1><City>Springfield</City></OtherNameAddress><Phone>555-" +
                                        platform::IntToText(1000 + Pick(9000)) + "</Phone><Contact>" +
                                        E(Cut(NewName("Contact"), 41)) + "</Contact>") +
                 (b.bankAccount.empty() || b.expenseAccount.empty()
                      ? std::string()
                      : Rq("CheckAdd", Ref("AccountRef", b.bankAccount) + "<PayeeEntityRef><FullName>" + E(name) +
                                           "</FullName></PayeeEntityRef><ExpenseLineAdd>" +
                                           Ref("AccountRef", b.expenseAccount) + "<Amount>" + Amount() +
                                           "</Amount></ExpenseLineAdd>"));
        }
        const auto* i = Any(kind);
        // Only records at the top of their list are given another type.
        if (!i || i->first.sublevel > 0) return {};
        const std::string& from = i->second;
        Step s;
        s.recordId = i->first.id;
        // An other name becomes a customer in 34 of 100 cases, and half of the remaining 66 go to
        // each of vendor and employee. The last branch serves ItemOtherCharge. An item made an
        // inventory part leaves the convertible ones, as Read does not enter that type there.
        s.newType = from == "ItemService"        ? (Chance(50) ? "ItemNonInventory" : "ItemOtherCharge")
                    : from == "ItemNonInventory" ? (Chance(20) ? "ItemInventory" : "ItemService")
                    : from == "StandardTerms"    ? "DateDrivenTerms"
                    : from == "DateDrivenTerms"  ? "StandardTerms"
                    : from == "OtherName"        ? (Chance(34) ? "Customer" : Chance(50) ? "Vendor" : "Employee")
                                                 : "ItemService";
        what = (from.ends_with("Terms") ? "term " : from == "OtherName" ? "other name " : "item ") +
               i->first.fullName + " changed from " + from + " to " + s.newType;
        return s;
      }
      case 22: {
        // A journal entry charging a customer on receivables moves the
        // customer's balance and the accounts', modifying none of them;
        // one changed or deleted moves them back.
        const Txn* t = Any(b.journals);
        // With entries in the books, half the steps change or delete one; otherwise, or when there
        // are none, a new entry is added.
        if (t && Chance(50)) {
          if (Chance(40)) {
            what = "journal entry " + t->id + " deleted";
            return "<TxnDelRq><TxnDelType>JournalEntry</TxnDelType><TxnID>" + E(t->id) + "</TxnID></TxnDelRq>";
          }
          // One amount for every line: an entry of one debit and one credit, as added below, stays
          // balanced.
          const std::string amount = Amount();
          std::string lines;
          for (const auto& [line, side] : t->journalLines)
            lines += "<JournalLineMod><TxnLineID>" + E(line) + "</TxnLineID><JournalLineType>" + side +
                     "</JournalLineType><Amount>" + amount + "</Amount></JournalLineMod>";
          what = "journal entry " + t->id + " changed to " + amount;
          return Rq("JournalEntryMod", Head(*t) + lines);
        }
        const Name* c = Any(b.customers);
        if (!c || b.receivablesAccount.empty() || b.incomeAccount.empty()) return {};
        const std::string amount = Amount();
        what = "a journal entry of " + amount + " on receivables for " + c->fullName;
        return Rq("JournalEntryAdd", "<JournalDebitLine>" + Ref("AccountRef", b.receivablesAccount) + "<Amount>" + amount +
                                         "</Amount>" + Ref("EntityRef", c->id) + "</JournalDebitLine><JournalCreditLine>" +
                                         Ref("AccountRef", b.incomeAccount) + "<Amount>" + amount +
                                         "</Amount></JournalCreditLine>");
      }
      case 23: return Stock(b, what);
      default: {
        // A name no transaction uses and no job sits under (QuickBooks
        // refuses to delete one that is used): most are the soak's own.
        const bool vendor = Chance(40);
        // Looks for uses among jobs, invoices, payments and bills only. A name used elsewhere may
        // still be tried, and a refusal is then counted by Soak::Change like any other.
        std::vector<const Name*> unused;
        for (const auto& n : vendor ? b.vendors : b.customers) {
          bool used = std::any_of(jobs.begin(), jobs.end(), [&](const Name* j) { return j->parent == n.id; });
          for (const auto* list : {&b.invoices, &b.payments, &b.bills})
            used = used || std::any_of(list->begin(), list->end(), [&](const Txn& t) { return t.party == n.id; });
          if (!used) unused.push_back(&n);
        }
        const Name* n = anyOf(unused);
        if (!n) return {};
        what = std::string(vendor ? "vendor " : "customer ") + n->fullName + " deleted";
        return std::string("<ListDelRq><ListDelType>") + (vendor ? "Vendor" : "Customer") + "</ListDelType><ListID>" +
               E(n->id) + "</ListID></ListDelRq>";
      }
    }
  }

  // Stock bought, sold, counted, built or ordered, of a part or an
  // assembly, or a build or a stock transaction undone: QuickBooks moves the
  // items' quantities and average costs without modifying them.
  Step Stock(const Books& b, std::string& what) {
    // All four are picked whatever the step turns out to be, so without a vendor or a customer, or
    // with an inactive one picked, no stock moves in this step.
    const Name* part = Any(b.parts);
    const Name* assembly = Any(b.assemblies);
    const Name* item = Chance(70) ? part : assembly;
    const Name* vendor = Any(b.vendors);
    const Name* customer = Any(b.customers);
    if (!item || !vendor || !customer || !vendor->active || !customer->active) return {};
    // Now and then a part of a unit, to the five decimals QuickBooks keeps.
    const std::string qty = Chance(20) ? platform::IntToText(Pick(100)) + "." + platform::IntToText(10001 + Pick(89999))
                                       : platform::IntToText(1 + Pick(40));
    // The documents of one item line: what they are, their request, their
    // line and price, and whom they name.
    struct Document {
      // `add` and `line` are the element names of the request and its line. `price` is one too,
      // since a bill's line states a Cost where the others state a Rate. `fromVendor` chooses
      // between VendorRef and CustomerRef.
      const char* what;
      const char* add;
      const char* line;
      const char* price;
      bool fromVendor;
    };
    static const Document kDocuments[] = {{"a bill", "BillAdd", "ItemLineAdd", "Cost", true},
                                          {"an invoice", "InvoiceAdd", "InvoiceLineAdd", "Rate", false},
                                          {"a purchase order", "PurchaseOrderAdd", "PurchaseOrderLineAdd", "Rate", true},
                                          {"a sales order", "SalesOrderAdd", "SalesOrderLineAdd", "Rate", false}};
    // 0 to 3 index the table above, 4 adjusts a quantity, 5 builds, 6 deletes a build and 7 voids
    // a bill or an invoice.
    const int kind = Pick(8);
    if (kind < 4) {
      const Document& d = kDocuments[kind];
      if (std::string_view(d.add) == "SalesOrderAdd" && !b.salesOrders) return {};
      what = std::string(d.what) + " of " + qty + " " + item->fullName;
      return Rq(d.add, (d.fromVendor ? Ref("VendorRef", vendor->id) : Ref("CustomerRef", customer->id)) + "<" + d.line +
                           ">" + Ref("ItemRef", item->id) + "<Quantity>" + qty + "</Quantity><" + d.price + ">" +
                           Amount() + "</" + d.price + "></" + d.line + ">");
    }
    switch (kind) {
      case 4: {
        if (b.expenseAccount.empty()) return {};
        // The sign is put before the text, so half the adjustments lower the stock: 12 becomes
        // -12.
        const std::string by = (Chance(50) ? "-" : "") + qty;
        what = item->fullName + " adjusted by " + by;
        return Rq("InventoryAdjustmentAdd", Ref("AccountRef", b.expenseAccount) + "<InventoryAdjustmentLineAdd>" +
                                                Ref("ItemRef", item->id) + "<QuantityAdjustment><QuantityDifference>" +
                                                by + "</QuantityDifference></QuantityAdjustment></InventoryAdjustmentLineAdd>");
      }
      case 5:
        if (!assembly || !b.buildsKept) return {};
        what = "a build of " + qty + " " + assembly->fullName;
        return Rq("BuildAssemblyAdd", Ref("ItemInventoryAssemblyRef", assembly->id) + "<QuantityToBuild>" + qty +
                                          "</QuantityToBuild>");
      case 6: {
        // Needs no question about the edition: books without builds give an empty list.
        const Txn* t = Any(b.builds);
        if (!t) return {};
        what = "build " + t->id + " deleted";
        return "<TxnDelRq><TxnDelType>BuildAssembly</TxnDelType><TxnID>" + E(t->id) + "</TxnID></TxnDelRq>";
      }
      default: {
        const bool bill = Chance(50);
        const Txn* t = Any(bill ? b.bills : b.invoices);
        if (!t) return {};
        // Unlike a deletion, a void keeps the transaction in the books with its amounts at zero,
        // so its row must change and not vanish.
        what = std::string(bill ? "bill " : "invoice ") + t->id + " voided";
        return std::string("<TxnVoidRq><TxnVoidType>") + (bill ? "Bill" : "Invoice") + "</TxnVoidType><TxnID>" + E(t->id) +
               "</TxnID></TxnVoidRq>";
      }
    }
  }

 private:
  std::mt19937 rng_;
  // Lives as long as the user does, so names stay apart across the cycles and not only within one.
  int serial_ = 0;
};

// ---------------------------------------------------------------- the soak

class Soak {
 public:
  // The times of the drops have an engine of their own, so drawing one does not shift the changes
  // that the same seed gives.
  explicit Soak(const Options& o) : o_(o), user_(o.seed), dropTimes_(o.seed) {
    // Tested before anything is touched, so a refused combination leaves the files of an earlier
    // soak in place.
    if (o_.dropEvery > 0 && o_.server.empty())
      throw std::invalid_argument("dropped connections need a server database (--mariadb or --server)");
    fs::create_directories(o_.work);
    company_ = (fs::path(o_.work) / "company.qbw").string();
    // The side files go with the database: SQLite could otherwise take a log left by an earlier
    // run for part of the new file.
    for (auto ext : {"", "-wal", "-shm"}) fs::remove(company_ + ext);
    env_ = {"KELVARO_ROOT=" + (fs::path(o_.work) / "root").string(), "QBSIM_COMPANY=" + company_,
            "KELVARO_TEST_SKIP_PROGRAM_WAITS=1"};
    // The program starts with an empty root, so nothing it kept from an earlier soak can influence
    // this one.
    fs::remove_all(fs::path(o_.work) / "root");
    if (o_.server.empty()) {
      db_ = (fs::path(o_.work) / "sync.mdb").string();
      for (auto ext : {"", "-wal", "-shm", "-journal"}) fs::remove(db_ + ext);
    } else {
      // The process id keeps soaks that run at the same time out of each other's database. An
      // empty `name_` means the file kind, just as an empty `db_` means the server kind.
      name_ = "kelvaro_soak_" + platform::IntToText(getpid()) + "_" + platform::IntToText(std::int64_t(o_.seed));
      conn_ = o_.server + ";DATABASE=" + name_ + ";";
    }
  }
  ~Soak() {
    // Only a server database is dropped; the files in the work folder stay for inspection.
    if (name_.empty()) return;
    try {
      auto admin = platform::ado::Connection::Create();
      // Opened with the bare server string, which does not name the database about to be dropped.
      admin->Open(o_.server);
      admin->Execute("DROP DATABASE IF EXISTS " + platform::ado::QuoteIdentifier(platform::ado::DatabaseKind::MySQL, name_));
    } catch (...) {
      // Nothing may escape a destructor; a database left behind is named for the process and the seed.
    }
  }

  // Creates, fills and compares once, then runs the cycles. Each cycle makes its changes first and
  // then one refresh, which is plain, faulted or dropped.
  Result Run() {
    Result r;
    QbSim::GenerateOptions g;
    g.scale = o_.scale;
    g.seed = o_.seed;
    g.namesAtLimits = true;
    QbSim::HostInfo host;
    host.supportedVersions = o_.versions;
    host.country = o_.country;
    QbSim::Generate(company_, host, g);
    Say("company of scale " + platform::IntToText(o_.scale) + " generated; seed " +
        platform::IntToText(std::int64_t(o_.seed)) + "; " + (db_.empty() ? "MariaDB " + name_ : "SQLite " + db_));
    // Ends the soak even with keepGoing set: without a database, or with a failed first load, the
    // cycles would have nothing to build on.
    if (!Program(r, 0, "creating the database", Args("/CREATEDATABASE"))) return r;
    if (!Program(r, 0, "the first populate", Args("/GETALL"))) return r;
    Compare(r, 0);
    if (!r.Held() && !o_.keepGoing) return r;
    for (int cycle = 1; cycle <= o_.cycles; ++cycle) {
      std::vector<std::string> done = Change(r, cycle);
      // Findings beyond this mark belong to the cycle's refresh, and only then is the list of
      // changes added.
      const std::size_t before = r.findings.size();
      // A fault goes before a drop when both fall on a cycle: with 4 and 6, cycle 12 gets the
      // fault. It also needs the request count of an earlier plain refresh, so it cannot fall on
      // cycle 1.
      if (o_.faultEvery > 0 && cycle % o_.faultEvery == 0 && requests_ > 0) {
        // A fault at a random request: the refresh fails, or it took the
        // fault in its stride and every table is right.
        QbSim::Fault f = user_.AFault(requests_);
        done.push_back("the refresh met a fault at its request " + platform::IntToText(f.atRequest));
        QbSim::SetFaultPlan(company_, {f});
        Ran run = RunProgram(o_, Args("/REFRESHDATABASE"), env_);
        // The plan is set on the company, so it is taken off before the soak sends requests of its
        // own to that company.
        QbSim::ClearFaultPlan(company_);
        // A failed refresh is expected here and is no finding. Whatever it left undone must be
        // made good by a later one, since each comparison covers the whole database and not just
        // one cycle's changes.
        if (run.status != 0) ++r.faulted;
        else Compare(r, cycle);
      } else if (o_.dropEvery > 0 && cycle % o_.dropEvery == 0) {
        // The server drops the program's connections somewhere in the
        // refresh: it fails, or the drop came too late to matter and every
        // table is right.
        const double at = std::uniform_real_distribution<double>(0, lastRefreshSeconds_)(dropTimes_);
        done.push_back("the server dropped the refresh's connections " + platform::FormatFixed(at, 2) + " s in");
        // The lambda may refer to `at` because RunProgram joins the thread before it returns.
        Ran run = RunProgram(o_, Args("/REFRESHDATABASE"), env_, [&] { DropConnectionsAfter(at); });
        if (run.status != 0) ++r.dropped;
        else Compare(r, cycle);
      } else {
        // A plan beyond reach counts the refresh's requests, for the next fault.
        QbSim::Fault never;
        never.atRequest = 1000000000;
        QbSim::SetFaultPlan(company_, {never});
        const auto began = std::chrono::steady_clock::now();
        // The result is not needed: a failure is already among the findings, and the comparison
        // below then adds what the failed refresh left different.
        Program(r, cycle, "the refresh", Args("/REFRESHDATABASE"));
        lastRefreshSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Read while the plan still stands; the count bounds the choice of the next fault.
        requests_ = int(QbSim::PlannedRequests(company_).size());
        QbSim::ClearFaultPlan(company_);
        Compare(r, cycle);
      }
      r.cycles = cycle;
      if (r.findings.size() > before) {
        std::string list;
        for (const auto& d : done) list += "\n    " + d;
        // The changes follow as one more finding, so whoever reads the differences sees what led
        // to them.
        r.findings.push_back("cycle " + platform::IntToText(cycle) + "'s changes were:" + list);
        Say(r.findings.back());
        if (!o_.keepGoing) break;
      }
      Say("cycle " + platform::IntToText(cycle) + ": " + platform::IntToText(int(done.size())) + " changes, " +
          (r.findings.size() > before ? "DIFFERS" : "every table as the company file"));
    }
    return r;
  }

 private:
  // Every connection to the soak's database but this one, killed by the
  // server after `seconds` (the soak holds none of its own while the program runs).
  void DropConnectionsAfter(double seconds) {
    // Sleeps the full time even if the program has ended by then; the list below may then be empty
    // and nothing is killed.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    try {
      auto admin = platform::ado::Connection::Create();
      admin->Open(o_.server);
      auto rs = platform::ado::Recordset::Create();
      rs->Open("SELECT id FROM information_schema.processlist WHERE db = ? AND id <> CONNECTION_ID()", admin,
               platform::ado::adOpenForwardOnly, platform::ado::adLockReadOnly, -1, {platform::Variant(name_)});
      // The ids are gathered and the recordset closed first, because the KILL statements go over
      // the same connection.
      std::vector<std::string> ids;
      for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields().Item(0L).Value().ToString());
      rs->Close();
      for (const auto& id : ids) {
        try {
          // The id goes through a number, so only digits reach the statement, which is put
          // together as text.
          admin->Execute("KILL CONNECTION " + platform::IntToText(platform::ParseInt(id).value_or(0)));
        } catch (const std::exception&) {
          // Gone already.
        }
      }
    } catch (const std::exception& e) {
      // Only told, not thrown on: an exception leaving a thread's function would end the whole
      // process.
      Say(std::string("the connections could not be dropped: ") + e.what());
    }
  }

  // Also called from the thread that drops connections. The soak's main thread is then waiting for
  // the program, so the two do not speak at once.
  void Say(const std::string& s) {
    if (o_.say) o_.say(s);
  }

  // The file kind names its database by path after each command. The server kind passes the
  // connection string first and gives the bare database name only to the command that creates it.
  std::vector<std::string> Args(const std::string& command) {
    if (!db_.empty()) {
      if (command == "/CREATEDATABASE") return {command, db_};
      return {command, db_};
    }
    if (command == "/CREATEDATABASE") return {"/CONNECT=" + conn_, command, name_};
    return {"/CONNECT=" + conn_, command};
  }

  // Runs the program where only exit status 0 will do; anything else becomes a finding and gives
  // false.
  bool Program(Result& r, int cycle, const std::string& what, const std::vector<std::string>& args) {
    Ran run = RunProgram(o_, args, env_);
    if (run.status == 0) return true;
    // Errors come last so that they survive the cut, which keeps the end: of 2500 characters the
    // last 2000 stay, after three dots.
    std::string tail = run.out + run.err;
    if (tail.size() > 2000) tail = "..." + tail.substr(tail.size() - 2000);
    r.findings.push_back("cycle " + platform::IntToText(cycle) + ": " + what + " exited " +
                         platform::IntToText(run.status) + ":\n" + tail);
    Say(r.findings.back());
    return false;
  }

  // The changes of one cycle, each its own request as another user's would
  // be, made on the books as they stand after the one before.
  std::vector<std::string> Change(Result& r, int cycle) {
    auto rp = platform::ClassFactory::Instance().CreateAs<platform::qbxmlrp::RequestProcessor>(
        "QBXMLRP2.RequestProcessor");
    rp->OpenConnection("", "soak");
    std::string ticket = rp->BeginSession(company_, platform::qbxmlrp::FileOpenMode::DontCare);
    std::vector<std::string> done;
    int tries = 0;
    // Empty and refused steps use up tries, so the loop ends even when the books offer little: 10
    // wanted changes allow 200 tries, and a cycle may close with fewer changes than asked for.
    while (int(done.size()) < o_.changesPerCycle && tries++ < o_.changesPerCycle * 20) {
      // Read anew for every try: the change before may have altered edit sequences, names,
      // balances and line ids that the next request depends on.
      Books books = Read(company_);
      std::string what;
      Step step = user_.Change(books, what);
      if (step.Empty()) continue;
      if (!step.recordId.empty()) {
        // A change of type goes straight to the simulator and not through the session. Its refusal
        // arrives as a ComponentError; other exceptions are not caught here.
        try {
          QbSim::ChangeType(company_, step.recordId, step.newType);
        } catch (const platform::ComponentError& e) {
          ++r.refused;
          Say("cycle " + platform::IntToText(cycle) + ": refused (" + e.Description + "): " + what);
          continue;
        }
        ++r.changes;
        done.push_back(what);
        continue;
      }
      // With stopOnError, the second request of a step, the check to a new other name, is not
      // carried out when the first one fails.
      std::string answer = rp->ProcessRequest(
          ticket, "<?xml version=\"1.0\"?><?qbxml version=\"" + RequestVersion() +
                      "\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">" + step.request + "</QBXMLMsgsRq></QBXML>");
      pugi::xml_document d;
      auto parsed = xml::Parse(d, answer);
      (void)parsed;
      // The first response decides whether the step counts as made. An answer that cannot be read
      // gives an empty status, which is not "0" and so counts as refused.
      auto rs = d.document_element().first_child().first_child();
      std::string status = rs.attribute("statusCode").value();
      if (status != "0") {
        // A refusal is no finding: random steps may well ask for what the books do not allow. It
        // is counted and told, and the loop goes on.
        ++r.refused;
        Say("cycle " + platform::IntToText(cycle) + ": refused (" + status + " " + rs.attribute("statusMessage").value() +
            "): " + what);
        continue;
      }
      ++r.changes;
      done.push_back(what);
    }
    // The session is closed before the cycle's refresh starts, so the program does not meet the
    // other user in the company file.
    rp->EndSession(ticket);
    rp->CloseConnection();
    return done;
  }

  // The version the other user's changes are sent in: the newest the
  // company's QuickBooks takes.
  std::string RequestVersion() const {
    // The lists run from oldest to newest, so the last entry is taken; the versions given in the
    // options go before the edition's own.
    if (!o_.versions.empty()) return o_.versions.back();
    auto v = QbSim::DefaultVersions(o_.country);
    return v.empty() ? std::string("13.0") : v.back();
  }

  // Opens a connection for this comparison alone and lets it go on return, so none is open when
  // the program runs next.
  void Compare(Result& r, int cycle) {
    auto db = platform::ado::Connection::Create();
    db->Open(db_.empty() ? conn_
                         : "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + platform::ado::QuoteConnectionValue(db_));
    roworacle::Options ro;
    // Read with the company's connection, not as records.
    ro.skip = o_.skip;
    ro.skip.insert({"companyactivity", "preferences"});
    ro.edition = roworacle::EditionOf(company_);
    ro.keysNamed = 12;
    // One dump serves both comparisons, so rows and values are judged against the same state of
    // the books.
    const std::string dump = QbSim::Dump(company_);
    auto diffs = roworacle::Compare(roworacle::FromDump(dump), *db, ro);
    // Speaks only of rows that exist; missing and surplus rows are told by the comparison before
    // it.
    for (auto& d : roworacle::CompareValues(roworacle::ValuesFromDump(dump), *db, ro)) diffs.push_back(d);
    for (const auto& d : diffs) {
      r.findings.push_back("cycle " + platform::IntToText(cycle) + ": " + d);
      Say(r.findings.back());
    }
  }

  Options o_;
  OtherUser user_;
  // Either `db_` is set, the path of the SQLite file, or `name_` and `conn_` are, for a server;
  // the rest of the class tells the two kinds apart by which one is empty.
  std::string company_, db_, name_, conn_;
  std::vector<std::string> env_;
  int requests_ = 0;  // the last clean refresh's requests
  double lastRefreshSeconds_ = 0.5;  // the last clean refresh's wall time: when a drop may land
  std::mt19937 dropTimes_;
};

}  // namespace

// The Soak lives just for this call, so a server database is dropped on the way out, also when an
// exception leaves Run. The constructor throws invalid_argument when drops are asked for without a
// server.
Result Run(const Options& options) {
  Soak s(options);
  return s.Run();
}

}  // namespace soak
