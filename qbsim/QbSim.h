#pragma once
// The simulated QuickBooks: company files of its own format and the request
// processor that serves them. Tests, the demo and the benchmarks reach
// "QuickBooks" through the classes registered here; the functions below are
// the hooks they use to shape a company file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ClassFactory;
}

namespace QbSim {

// Registers "QBXMLRP.RequestProcessor", "QBXMLRP2.RequestProcessor",
// "QbXMLRP2e.RequestProcessor" and "PavimoRqP.RequestProcessor".
void RegisterClasses(platform::ClassFactory& factory);

// The host record: what QuickBooks says of itself.
struct HostInfo {
  std::string productName = "QuickBooks Pro 2013";
  std::string majorVersion = "23";
  std::string minorVersion = "0";
  std::string country = "US";  // US, CA, UK or AU
  std::vector<std::string> supportedVersions;  // empty: the edition's defaults
  bool online = false;
  bool automaticLogin = false;
  std::string fileMode = "SingleUser";
};
// The qbXML versions an edition lists when none are given.
std::vector<std::string> DefaultVersions(const std::string& country);

// Whether QuickBooks of the edition keeps records of a type ("BuildAssembly").
// An edition outside the US keeps those of its layouts alone: no price
// levels, builds, refunds by card, billing rates, vehicles or index of
// transactions. A request of a type it keeps none of is answered with status
// 3250 (not available in this version of QuickBooks), and a generated company
// holds none. The US edition answers every type, the non-US tax codes too.
bool EditionKeeps(const std::string& country, std::string_view type);

// Creates a new, empty company file (company and preferences records for the
// edition). Raises when the file exists or cannot be created.
void CreateCompany(const std::string& path, const HostInfo& host,
                   const std::string& companyName = "Sample Company");
HostInfo GetHost(const std::string& path);
void SetHost(const std::string& path, const HostInfo& host);
// The login's permission on vendors and employees: without it an entity
// query is answered with the customers and other names alone and status
// 3260 (as QuickBooks answers a user restricted to sales). On by default.
void SetVendorEmployeeAccess(const std::string& path, bool allowed);

// Stores every record of a qbXML response document (the Ret elements of
// each response) as it stands. Returns the number of records stored.
int ImportResponse(const std::string& path, const std::string& xmlText);
// The stored records as one response document; typeName ("Customer" or
// "CustomerRet") limits them to one record type.
std::string Dump(const std::string& path, const std::string& typeName = "");

// Gives a record another type of its list as a user does in QuickBooks' edit
// windows, which no qbXML request can. An item: a service to a non-inventory
// part or an other charge and back, a non-inventory part to an inventory part
// (given the company's cost of goods sold and asset accounts, with nothing in
// stock). A term: standard to date driven and back, its due and discount
// days carried as the day of the month (due on receipt on the first, days
// past 31 on the 31st) and back. An other name (Change Other Name Types): to
// a customer, a vendor or an employee, never back. The record keeps its
// ListID, name, active status, custom fields and every field the two types
// share (an other name's address as the new type's own) and gets what a new
// record of its new type has (a customer's balances at nothing and no job
// status); its TimeModified and EditSequence move, and it is answered by its
// new type's queries from then on. Refused, as QuickBooks refuses it (raised
// with QuickBooks' text): another change of type, a record that is not there,
// a sub-item or an item with sub-items (an item and its sub-items are of one
// type), a name another record of the new type's list holds, a text longer
// than the new type's field takes. Returns the record as stored.
std::string ChangeType(const std::string& path, const std::string& listId, const std::string& newType);

// The company's last restore and condense times as CompanyActivityQueryRq
// answers them (QuickBooks' date-time text; an empty text leaves the element
// out). A new company file has both at its creation time.
void SetCompanyActivity(const std::string& path, const std::string& lastRestoreTime,
                        const std::string& lastCondenseTime);
// The cleared status ClearedStatusModRq last set on a transaction (txnLineId
// empty) or one of its lines: "Cleared", "NotCleared" (never set) or "Pending".
std::string ClearedStatus(const std::string& path, const std::string& txnId,
                          const std::string& txnLineId = "");

// The edition `qbsim generate` gives a company unless told otherwise: one
// with every feature the table catalogue needs (sales orders, units of
// measure, sites, multiple currencies).
#define QBSIM_FULL_PRODUCT "QuickBooks Enterprise Solutions 13.0"
inline constexpr const char* kFullFeaturedProduct = QBSIM_FULL_PRODUCT;

struct GenerateOptions {
  int scale = 100;  // roughly the number of transactions
  std::uint32_t seed = 1;
  bool sample = false;  // marks the company as a sample company
  // Item lines per sales and purchase document. 0 gives the mix of real
  // books: most documents of 1 to 40 lines, now and then one of several
  // hundred, and one invoice long enough that its lines alone outgrow a
  // load's block and a database's batch of rows. N > 0 gives every document N.
  int linesPerTxn = 0;
  // Names as long as QuickBooks takes them (a customer's and a vendor's 41
  // characters, a job's full name of 209 five levels down, an item's,
  // account's and class's 31 and 159, a term's 31) and a sale naming them
  // with a memo and a line description of 4,095.
  bool namesAtLimits = false;
  // The seconds the company's ListIDs and TxnIDs stand from their records'
  // times, after the dash. Every company generates on the same fixed clock
  // and counts its records alike, so QuickBooks' own rule (the part after
  // the dash differs from file to file) is kept by a number of the company's
  // own: -1 takes one from the file's name and the options above, the same
  // for the same file and options, and two companies of the same number
  // share their IDs (a test of a database moved between two such files).
  std::int64_t idSeconds = -1;
};
// The item lines of the long invoice of the mix.
constexpr int kLongInvoiceLines = 1500;
// Fills a new company file with a deterministic company. Returns the number
// of records written. What the host's edition lacks (sales orders in a US
// Pro, units of measure below Premier, sites below Enterprise, currencies
// before qbXML 8.0) is left out; what it has is switched on in the preferences.
int Generate(const std::string& path, const HostInfo& host, const GenerateOptions& options);

// A canned report answer: the ReportRet element returned for a report query
// (requestName "GeneralSummaryReportQueryRq", reportType its report type,
// empty for any).
void SetReport(const std::string& path, const std::string& requestName,
               const std::string& reportType, const std::string& reportRetXml);

// Faults injected into the answers of one company file, counted over every
// ProcessRequest made on it from now on (1 = the next request).
struct Fault {
  // RequestId: the first response names the request `statusMessage` instead
  // of its own (a reply that matches no request sent). ForeignRecord: the
  // first response's first record is followed by a copy of it as a record of
  // no type (MysteryThingRet, its ID made "GHOST-" and the ID).
  // DuplicateRecord: the first response's first record comes again at the
  // end of the response.
  enum class Kind { Transport, Malformed, Truncated, Status, Delay, RequestId, ForeignRecord, DuplicateRecord };
  int atRequest = 1;
  Kind kind = Kind::Transport;
  int statusCode = 0;         // Kind::Status: the status of the first response
  std::string statusMessage;  // optional; QuickBooks' text for the code when empty
  int delayMs = 0;            // Kind::Delay: through the Clock, then answered normally
};
void SetFaultPlan(const std::string& path, const std::vector<Fault>& faults);
void ClearFaultPlan(const std::string& path);
// The names of the requests counted since the plan was set ("CustomerQueryRq"
// at position 0 for request 1); a plan whose only fault lies beyond reach
// counts without failing anything.
std::vector<std::string> PlannedRequests(const std::string& path);

}  // namespace QbSim
