#pragma once
// The qbXML response templates: the one description of what every QuickBooks
// record looks like, for each edition. The database library derives its tables
// and columns from them; the simulated QuickBooks orders the elements of its
// answers and generates sample records from them.
//
// Resources are found by number: 101 (US template), 102 (Canadian template);
// 103 and 104 (template databases) are built from these by database creation.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PavimoDB60 {

enum class TemplateEdition { US = 101, Canada = 102 };

// One element of a record layout.
struct LayoutField {
  std::string name;         // element name, e.g. "CustomerRef" or "ListID"
  std::string placeholder;  // leaf text ("IDTYPE", "STRTYPE", ...); empty for aggregates and empty leaves
  std::string comment;      // the comment that follows the element on its line ("opt, max length = 41 ...")
  std::vector<std::string> notes;  // comments standing before the element (value lists, "BEGIN OR:", ...)
  std::vector<LayoutField> children;

  bool IsAggregate() const { return !children.empty(); }
  // "may rep" or "rep (1 or more)" in its comment.
  bool Repeats() const;
  bool Optional() const;
  // The first number of the comment, the text length the Access path reads.
  std::optional<int> CommentLength() const;
  const LayoutField* Child(std::string_view childName) const;
};

// One response element of a template, e.g. "CustomerQueryRs".
struct LayoutResponse {
  std::string name;
  bool firstChildIsComment = false;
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
  // The template text up to its NUL.
  std::string_view Text() const;

 private:
  TemplateEdition edition_ = TemplateEdition::US;
  std::vector<LayoutResponse> responses_;
};

// The bytes of a resource, exactly as embedded (templates end in one NUL).
// Empty when the library has no resource of that number.
std::string_view ResourceBytes(int id);

}  // namespace PavimoDB60
