#pragma once
// The qbXML response templates: the one description of what every QuickBooks
// record looks like, for each edition. The database library derives its tables
// and columns from them; the simulated QuickBooks orders the elements of its
// answers and generates sample records from them.
//
// Resources are found by number: 101 (US template), 102 (Canadian template);
// 103 and 104 (template databases) are built from these by database creation.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QbxmlTemplates {

enum class TemplateEdition { US = 101, Canada = 102 };

// One element of a record layout.
struct LayoutField {
  std::string name;         // element name, e.g. "CustomerRef" or "ListID"
  std::string placeholder;  // leaf text ("IDTYPE", "STRTYPE", ...); empty for aggregates and empty leaves
  std::string comment;      // the comment that follows the element on its line ("opt, max length = 41 ...")
  std::vector<std::string> notes;  // comments standing before the element (value lists, "BEGIN OR:", ...)
  std::vector<LayoutField> children;
  // Comments standing after the last child of an aggregate ("END OR").
  std::vector<std::string> endNotes;
  // The text length the Access path gives this element's column, read from
  // the node that follows it (see AccessTextLength below); 255 when none.
  int accessLength = 255;

  bool IsAggregate() const { return !children.empty(); }
  // "may rep" or "rep (1 or more)" in its comment.
  bool Repeats() const;
  bool Optional() const;
  // The first number of the comment, the text length the Access path reads.
  std::optional<int> CommentLength() const;
  // The longest text QuickBooks takes in this element, in characters, as the
  // comment states it for the desktop editions (QBD, QBCA, QBUK, QBAU) or the
  // online one (QBOE); nullopt when it states none for that edition.
  std::optional<int> MaxLength(bool online) const;
  // The longer of the two: what a database column holding the element must
  // take whichever edition filled it.
  std::optional<int> WidestLength() const;
  const LayoutField* Child(std::string_view childName) const;
};

// One response element of a template, e.g. "CustomerQueryRs".
struct LayoutResponse {
  std::string name;
  // Its attributes in template order (requestID, statusCode, ..., iteratorID),
  // each with its placeholder.
  std::vector<std::pair<std::string, std::string>> attributes;
  bool firstChildIsComment = false;
  // Comments standing among its records (before the first, between two).
  std::vector<std::string> notes;
  std::vector<LayoutField> records;  // its record elements ("CustomerRet"), usually one
};

class QbxmlTemplate {
 public:
  // Parsed once per process (immutable afterwards, shared by every thread).
  static const QbxmlTemplate& Get(TemplateEdition edition);

  TemplateEdition Edition() const { return edition_; }
  // The responses in template order (duplicates included).
  const std::vector<LayoutResponse>& Responses() const { return responses_; }
  // The layout of a record element ("InvoiceRet"), from the first response
  // holding it; nullptr when the template has none.
  const LayoutField* Record(std::string_view retName) const;
  // The first response of that name (exact case); nullptr when none.
  const LayoutResponse* Response(std::string_view responseName) const;
  // The template text up to its NUL.
  std::string_view Text() const;

 private:
  friend struct TemplateLoader;
  TemplateEdition edition_ = TemplateEdition::US;
  std::vector<LayoutResponse> responses_;
};

// The bytes of a resource, exactly as embedded (templates end in one NUL).
// Empty when the library has no resource of that number.
std::string_view ResourceBytes(int id);

// Makes bytes findable by ResourceBytes(id) for the rest of the process (the
// template databases 103 and 104 are added this way by the library that builds
// them). The bytes must outlive the process's use of them; an id that is
// already present keeps its first bytes and the call returns false.
bool RegisterResource(int id, std::string_view bytes);

// The edition a PvDatabase DBVersion selects: 1 (CanadianVersion) gives the
// Canadian template, every other value the US one.
TemplateEdition EditionForDBVersion(int dbVersion);

// --- Table derivation -----------------------------------------------------
// The naming and classification rules by which the sync database layout is
// derived from a template; the database creators and the tests share them.

// An address aggregate: has child elements and its name holds "add" in any
// case, unless the name is "CreditCardAddress" (any case).
bool IsAddressName(std::string_view name);
enum class FieldKind { Address, Reference, LineRecord, Plain, NoColumn };
// In the order of the tests: address aggregate, reference ("...Ref"), line
// record ("...Ret"), plain field. An address-named element without children
// yields no column at all.
FieldKind ClassifyField(const LayoutField& field);
// A card transaction block (CreditCardTxnInfo: the card, its holder and the
// processor's result) is one column holding its texts joined, the card
// number masked; together they are longer than a text column, so the column
// is a long text, kept whole.
bool IsLongTextBlock(const LayoutField& field);

// A response that gives no table: the combined lists (EntityQueryRs,
// TermsQueryRs, ItemQueryRs), add, modify, delete and void responses, and one
// without records or whose first child node is a comment.
bool ResponseGivesNoTable(const LayoutResponse& response);

// The detail table of a line record, without the "detail"/"Detail" suffix:
// its name without "Ret", with "Txn" put in front of PaymentLine, ExpenseLine,
// ItemLine and ItemGroupLine except under ItemGroupQueryRs. Template case.
std::string DetailTableBase(std::string_view responseName, std::string_view lineRecordName);

// The Access path's text length for the node that follows an element: every
// digit of its text builds a decimal number (scanning stops at a digit that
// arrives when the number is already above 255); 0 becomes 255, then one is
// added and the result is capped at 255.
int AccessTextLength(std::string_view followingText);

struct DerivedTable {
  enum class Kind { Main, Detail, SubDetail };
  std::string name;      // servers: lower case; Access: template case
  Kind kind = Kind::Main;
  std::string response;  // the query response it comes from
  const LayoutField* record = nullptr;  // the record element or line record
  bool hasCustomFields = false;         // main table whose record has a DataExtRet
};

// The tables a server database gets from a template, in creation order (a
// main table's detail tables come before it, as the creator makes them while
// walking its record). namesCatalogueRow tells whether a base name (any case)
// names a row of the table catalogue.
std::vector<DerivedTable> DeriveServerTables(
    const QbxmlTemplate& tmpl, const std::function<bool(std::string_view)>& namesCatalogueRow);
// The tables the Access object-model path makes from a template (before the
// system tables), in creation order: nested detail tables before their
// detail table, detail tables before their main table.
std::vector<DerivedTable> DeriveAccessTables(const QbxmlTemplate& tmpl);

}  // namespace QbxmlTemplates
