/*
 * Turns the qbXML template of each edition into a tree of layout fields, and works out from that
 * tree which database tables there are. Get finds the edition's bytes through ResourceBytes, has
 * TemplateLoader parse them once and keeps the result for the life of the program. Comments in the
 * template are data here: they tell whether a field is optional, repeats or has a length limit.
 * DeriveServerTables and DeriveAccessTables then walk the same responses with different naming and
 * nesting rules.
 */
#include "qbxml_templates/QbxmlTemplates.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbxmlTemplates {

namespace embedded {
std::string_view EmbeddedResource(int id);  // generated from the fragment files
}

using platform::IEquals;
using platform::IEndsWith;

// ---------------------------------------------------------------------------
// Resources

namespace {
// The mutex and the map are local statics, built on first use, so a resource can be registered
// during static initialization whatever the order of the source files.
std::mutex& ResourceMutex() {
  static std::mutex mu;
  return mu;
}
std::map<int, std::string_view>& ExtraResources() {
  static std::map<int, std::string_view> extra;
  return extra;
}
}  // namespace

// Embedded bytes win and need no lock. For a registered id the view is handed out after the lock
// is released, and an unknown id gives an empty view.
std::string_view ResourceBytes(int id) {
  auto bytes = embedded::EmbeddedResource(id);
  if (!bytes.empty()) return bytes;
  std::lock_guard lock(ResourceMutex());
  auto it = ExtraResources().find(id);
  return it == ExtraResources().end() ? std::string_view() : it->second;
}

// Refuses an id that is embedded or already registered, so the first bytes stay. The map holds a
// view, not a copy: the caller must keep the bytes alive.
bool RegisterResource(int id, std::string_view bytes) {
  if (!embedded::EmbeddedResource(id).empty()) return false;
  std::lock_guard lock(ResourceMutex());
  return ExtraResources().emplace(id, bytes).second;
}

// Only 1 means Canada; every other number, zero and negatives included, falls to US.
TemplateEdition EditionForDBVersion(int dbVersion) {
  return dbVersion == 1 ? TemplateEdition::Canada : TemplateEdition::US;
}

namespace {
// A template's text: its bytes before the NUL that ends them.
std::string_view TemplateText(TemplateEdition edition) {
  // The edition's enum value is itself the resource id. Without a NUL, find gives npos and substr
  // keeps all the bytes.
  auto bytes = ResourceBytes(int(edition));
  return bytes.substr(0, bytes.find('\0'));
}
}  // namespace

// ---------------------------------------------------------------------------
// Layout fields

namespace {
bool Contains(std::string_view s, std::string_view part) { return s.find(part) != s.npos; }

// The comment's words, split at anything that is not a letter.
bool HasWord(std::string_view text, std::string_view word) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !platform::IsAsciiAlpha(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && platform::IsAsciiAlpha(text[j])) ++j;
    // Whole words are compared, with case: "opt" is found in "(opt, max = 5)" but not in "option".
    if (text.substr(i, j - i) == word) return true;
    i = j;
  }
  return false;
}
}  // namespace

bool LayoutField::Repeats() const {
  return Contains(comment, "may rep") || Contains(comment, "rep (1 or more)");
}

bool LayoutField::Optional() const { return HasWord(comment, "opt"); }

// The limit a comment states: the first number after "max" and its "=" (the
// SDK writes "max length = 41 for ..." and "QBD max = 31").
std::optional<int> LayoutField::CommentLength() const {
  auto m = comment.find("max");
  if (m == std::string::npos) return std::nullopt;
  auto eq = comment.find('=', m);
  if (eq == std::string::npos) return std::nullopt;
  std::size_t i = eq + 1;
  while (i < comment.size() && comment[i] == ' ') ++i;
  std::size_t j = i;
  while (j < comment.size() && platform::IsAsciiDigit(comment[j])) ++j;
  if (j == i) return std::nullopt;
  // A run of digits that ParseInt cannot read counts as a limit of 0, whereas no digits at all
  // gives nullopt above.
  return platform::ParseInt(std::string_view(comment).substr(i, j - i)).value_or(0);
}

std::optional<int> LayoutField::MaxLength(bool online) const {
  // The layout lines say it two ways: "max length = 41 for QBD|QBCA|QBUK|QBAU"
  // (with ", max length = 500 for QBOE" where online differs) and
  // "QBD max = 41, QBOE max = 500".
  const std::string& c = comment;
  // Reads the number that starts at the given place after any blanks and equals signs; nullopt
  // when no digit stands there.
  auto number = [&](std::size_t at) -> std::optional<int> {
    while (at < c.size() && (c[at] == ' ' || c[at] == '=')) ++at;
    std::size_t end = at;
    while (end < c.size() && platform::IsAsciiDigit(c[end])) ++end;
    if (end == at) return std::nullopt;
    return int(platform::ParseInt(std::string_view(c).substr(at, end - at)).value_or(0));
  };
  const std::string edition = online ? "QBOE" : "QBD";
  // The 4 is the length of " max". In "QBD max = 41" reading starts at 7, skips " = " and gives
  // 41. This form is tried first and settles the answer if it is there.
  if (auto at = c.find(edition + " max"); at != std::string::npos) return number(at + edition.size() + 4);
  // For "max length = 41 for QBD|QBCA, max length = 500 for QBOE" asked online, the first clause's
  // list ends at the comma and holds no QBOE, so the search moves on to the second and returns
  // 500.
  for (std::size_t at = c.find("max length"); at != std::string::npos; at = c.find("max length", at + 1)) {
    auto n = number(at + 10);
    auto editions = c.find("for ", at);
    if (!n || editions == std::string::npos) continue;
    std::string_view list = std::string_view(c).substr(editions + 4);
    list = list.substr(0, list.find_first_of(", "));
    for (std::string_view rest = list; !rest.empty();) {
      auto bar = rest.find('|');
      if (rest.substr(0, bar) == edition) return n;
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
  }
  return std::nullopt;
}

// When just one edition states a limit, that one is used; nullopt means neither does.
std::optional<int> LayoutField::WidestLength() const {
  auto desktop = MaxLength(false), online = MaxLength(true);
  if (!desktop) return online;
  if (!online) return desktop;
  return std::max(*desktop, *online);
}

const LayoutField* LayoutField::Child(std::string_view childName) const {
  for (const auto& c : children)
    if (c.name == childName) return &c;
  return nullptr;
}

// Gathers all digits of the text into one number, then adds one: "max length = 41 for QBD" gives
// 42. With two limits, 41 and 500, the digits run on to 415, where the loop stops, and the result
// is capped at 255. No digits, or only zeros, also give 255. Stopping above 255 keeps a long run
// of digits from overflowing.
int AccessTextLength(std::string_view followingText) {
  long long length = 0;
  for (char c : followingText) {
    if (!platform::IsAsciiDigit(c)) continue;
    if (length > 255) break;
    length = length * 10 + (c - '0');
  }
  if (length == 0) length = 255;
  length += 1;
  return length > 255 ? 255 : int(length);
}

// ---------------------------------------------------------------------------
// Parsing

// Builds the immutable layout from the embedded text. Comments are told apart
// by their place: one on the line of the node before it belongs to that node
// (a field's notes after it, an aggregate's own comment after its start tag);
// one on a line of its own stands before the next field.
struct TemplateLoader {
  // Must be the very bytes that are parsed, since the parser's offsets are used as indexes into
  // it.
  std::string_view text;

  // True when only blanks separate the comment from what precedes it on its
  // line. pugixml gives a comment's offset at its value, after "<!--".
  bool SharesLineWithPrevious(pugi::xml_node comment) const {
    auto off = comment.offset_debug();
    if (off < 4) return false;
    // The value starts after the four characters of "<!--", so off - 4 is the "<" and off - 5 the
    // character before it.
    std::ptrdiff_t i = off - 5;
    while (i >= 0 && (text[i] == ' ' || text[i] == '\t')) --i;
    return i >= 0 && text[i] != '\n' && text[i] != '\r';
  }

  static std::string FollowingText(pugi::xml_node element) {
    auto next = element.next_sibling();
    if (!next) return {};
    if (next.type() == pugi::node_comment || next.type() == pugi::node_pcdata) return next.value();
    return platform::xml::Text(next);
  }

  // Builds the field and, by recursion, everything under it. Comments not claimed by a field on
  // their own line wait in pending: the next child element takes them as its notes, and those left
  // at the end become endNotes.
  LayoutField Field(pugi::xml_node element) const {
    LayoutField f;
    f.name = element.name();
    f.accessLength = element.next_sibling() ? AccessTextLength(FollowingText(element)) : 255;
    std::vector<std::string> pending;
    bool sawElement = false;
    for (auto c = element.first_child(); c; c = c.next_sibling()) {
      switch (c.type()) {
        case pugi::node_element:
          f.children.push_back(Field(c));
          f.children.back().notes = std::move(pending);
          // A moved-from vector has no promised content; clearing it makes it empty for the next
          // child.
          pending.clear();
          sawElement = true;
          break;
        case pugi::node_comment: {
          std::string note(platform::Trim(c.value()));
          auto prev = c.previous_sibling();
          if (SharesLineWithPrevious(c)) {
            // No previous sibling means the comment comes right after the start tag, so it
            // describes the element itself.
            if (!prev && f.comment.empty()) {
              f.comment = note;  // the aggregate's own comment
              break;
            }
            // Only the first comment after a child on its line becomes that child's own; a second
            // one there follows a comment, not an element, and goes to pending.
            if (prev.type() == pugi::node_element && !f.children.empty() &&
                f.children.back().comment.empty()) {
              f.children.back().comment = note;
              break;
            }
          }
          pending.push_back(std::move(note));
          break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
          if (!sawElement) f.placeholder += c.value();
          break;
        default:
          break;
      }
    }
    // Only a leaf keeps its text as a placeholder; text beside child elements is dropped.
    if (!f.children.empty()) f.placeholder.clear();
    f.endNotes = std::move(pending);
    return f;
  }

  void Load(QbxmlTemplate& t) const {
    pugi::xml_document doc;
    auto r = platform::xml::Parse(doc, text);
    if (!r.ok)
      platform::Raise(platform::vb::kInvalidProcedureCall, "PavimoDB",
                      "The qbXML template " + platform::IntToText(int(t.edition_)) +
                          " does not parse: " + r.error + " at offset " +
                          platform::IntToText(r.offset));
    // If this element is absent the node is null, the loop does not run and the template ends up
    // with no responses.
    auto msgs = platform::xml::Child(doc.document_element(), "QBXMLMsgsRs");
    for (auto rs = msgs.first_child(); rs; rs = rs.next_sibling()) {
      if (rs.type() != pugi::node_element) continue;
      LayoutResponse resp;
      resp.name = rs.name();
      for (auto a = rs.first_attribute(); a; a = a.next_attribute())
        resp.attributes.emplace_back(a.name(), a.value());
      resp.firstChildIsComment = rs.first_child().type() == pugi::node_comment;
      std::vector<std::string> pending;
      for (auto c = rs.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
          resp.records.push_back(Field(c));
          resp.records.back().notes = std::move(pending);
          pending.clear();
        } else if (c.type() == pugi::node_comment) {
          resp.notes.emplace_back(platform::Trim(c.value()));
        }
      }
      t.responses_.push_back(std::move(resp));
    }
  }
};

const QbxmlTemplate& QbxmlTemplate::Get(TemplateEdition edition) {
  static std::once_flag onceUs, onceCa;
  static QbxmlTemplate us, ca;
  bool canada = edition == TemplateEdition::Canada;
  QbxmlTemplate& t = canada ? ca : us;
  // Each edition has its own flag, so asking for one does not parse the other. The layout is built
  // in a local and moved in only when complete: if Load raises, the shared object is untouched and
  // the flag stays unset, so the next call tries again.
  std::call_once(canada ? onceCa : onceUs, [&] {
    QbxmlTemplate loaded;
    loaded.edition_ = canada ? TemplateEdition::Canada : TemplateEdition::US;
    TemplateLoader loader{TemplateText(loaded.edition_)};
    loader.Load(loaded);
    t = std::move(loaded);
  });
  return t;
}

std::string_view QbxmlTemplate::Text() const { return TemplateText(edition_); }

// Looks at the records directly under the responses, not at nested fields, and returns the first
// exact match or null.
const LayoutField* QbxmlTemplate::Record(std::string_view retName) const {
  for (const auto& r : responses_)
    for (const auto& rec : r.records)
      if (rec.name == retName) return &rec;
  return nullptr;
}

const LayoutResponse* QbxmlTemplate::Response(std::string_view responseName) const {
  for (const auto& r : responses_)
    if (r.name == responseName) return &r;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Table derivation

bool IsAddressName(std::string_view name) {
  // This name contains the letters searched for below, so it has to be ruled out first.
  if (IEquals(name, "CreditCardAddress")) return false;
  return platform::IFind(name, "add") != std::string_view::npos;
}

// The address test comes first and so overrides the endings. An address that is a single value
// rather than an aggregate gets no column.
FieldKind ClassifyField(const LayoutField& field) {
  if (IsAddressName(field.name)) return field.IsAggregate() ? FieldKind::Address : FieldKind::NoColumn;
  std::string_view n = field.name;
  if (n.ends_with("Ref")) return FieldKind::Reference;
  if (n.ends_with("Ret")) return FieldKind::LineRecord;
  return FieldKind::Plain;
}

bool IsLongTextBlock(const LayoutField& field) { return field.name == "CreditCardTxnInfo" && field.IsAggregate(); }

bool ResponseGivesNoTable(const LayoutResponse& r) {
  std::string_view n = r.name;
  // These queries answer with records of several types, so no single record layout could describe
  // a table for them.
  if (n == "EntityQueryRs" || n == "TermsQueryRs" || n == "ItemQueryRs") return true;
  for (std::string_view end : {"AddRs", "ModRs", "DelRs", "VoidRs"})
    if (n.ends_with(end)) return true;
  return r.firstChildIsComment || r.records.empty();
}

// Drops the last three letters, and prefixes four line names that stand alone: "InvoiceLineRet"
// gives "InvoiceLine", "ExpenseLineRet" gives "TxnExpenseLine". Under ItemGroupQueryRs,
// "ItemGroupLineRet" stays "ItemGroupLine".
std::string DetailTableBase(std::string_view responseName, std::string_view lineRecordName) {
  std::string base(lineRecordName.substr(0, lineRecordName.size() >= 3 ? lineRecordName.size() - 3 : 0));
  if (responseName != "ItemGroupQueryRs" &&
      (base == "PaymentLine" || base == "ExpenseLine" || base == "ItemLine" || base == "ItemGroupLine"))
    base = "Txn" + base;
  return base;
}

namespace {
// Cuts three characters without checking that they are "Ret"; a shorter name gives an empty base.
std::string RecordBase(std::string_view recordName) {
  return std::string(recordName.substr(0, recordName.size() >= 3 ? recordName.size() - 3 : 0));
}

// Collects tables in the order they are made. The first to claim a name keeps it, and Add tells
// whether it did.
struct Made {
  std::set<std::string, platform::ILess> names;
  std::vector<DerivedTable> tables;
  bool Add(std::string name, DerivedTable::Kind kind, const LayoutResponse& r, const LayoutField* rec) {
    if (!names.insert(name).second) return false;
    tables.push_back({std::move(name), kind, r.name, rec, false});
    return true;
  }
};
}  // namespace

std::vector<DerivedTable> DeriveServerTables(
    const QbxmlTemplate& tmpl, const std::function<bool(std::string_view)>& namesCatalogueRow) {
  Made made;
  for (const auto& r : tmpl.Responses()) {
    if (ResponseGivesNoTable(r)) continue;
    // Only the first record of a response makes tables; ResponseGivesNoTable has already turned
    // away an empty list.
    const LayoutField& rec = r.records.front();
    std::string base = RecordBase(rec.name);
    std::string table = platform::ToLower(base);
    // Checked before the details are visited, so a response whose main table is refused here adds
    // none of its details either.
    if (!namesCatalogueRow(base) || made.names.count(table)) continue;
    bool customFields = false;
    for (const auto& f : rec.children) {
      if (ClassifyField(f) != FieldKind::LineRecord) continue;
      // Noted even if the detail table is refused below: "dataextdetail" is made once, by the
      // first response having it, yet each main table still needs its own flag.
      if (f.name == "DataExtRet") customFields = true;
      std::string detail = platform::ToLower(DetailTableBase(r.name, f.name)) + "detail";
      bool payroll = detail == "employeepayrollinfodetail";
      // Only the payroll detail has its nested records made into tables, and only when it was
      // itself newly added.
      if (made.Add(detail, DerivedTable::Kind::Detail, r, &f) && payroll)
        for (const auto& sub : f.children)
          if (ClassifyField(sub) == FieldKind::LineRecord)
            made.Add(platform::ToLower(RecordBase(sub.name)) + "detail", DerivedTable::Kind::SubDetail, r,
                     &sub);
    }
    // The main table follows its details. The flag may be set only after a successful Add, as
    // otherwise back() would be some other table.
    if (made.Add(table, DerivedTable::Kind::Main, r, &rec)) made.tables.back().hasCustomFields = customFields;
  }
  return made.tables;
}

// Unlike the server tables, these keep the case of their names, need no catalogue row and take
// nested records from every line record. Details are offered even when the main table's name is
// already taken.
std::vector<DerivedTable> DeriveAccessTables(const QbxmlTemplate& tmpl) {
  Made made;
  for (const auto& r : tmpl.Responses()) {
    if (ResponseGivesNoTable(r)) continue;
    const LayoutField& rec = r.records.front();
    if (rec.children.empty()) continue;
    bool customFields = false;
    for (const auto& f : rec.children) {
      if (ClassifyField(f) != FieldKind::LineRecord) continue;
      if (f.name == "DataExtRet") customFields = true;
      // Nested tables are appended as soon as their columns are complete,
      // before the detail table holding them.
      for (const auto& sub : f.children)
        if (std::string_view(sub.name).ends_with("Ret"))
          made.Add(RecordBase(sub.name) + "Detail", DerivedTable::Kind::SubDetail, r, &sub);
      made.Add(DetailTableBase(r.name, f.name) + "Detail", DerivedTable::Kind::Detail, r, &f);
    }
    if (made.Add(RecordBase(rec.name), DerivedTable::Kind::Main, r, &rec))
      made.tables.back().hasCustomFields = customFields;
  }
  return made.tables;
}

}  // namespace QbxmlTemplates
