// Element order of stored records: QuickBooks writes every record in the
// order of its response layout, whatever order a request gave.
#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "qbsim/Engine.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

#include "qbxml_templates/QbxmlTemplates.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

// The header fields every record begins with, for records the layouts lack.
const char* const kHeader[] = {"ListID", "TxnID", "TimeCreated", "TimeModified", "EditSequence",
                               "TxnNumber", "Name", "FullName", "IsActive", "ParentRef", "Sublevel"};

// The index in kHeader serves as the sort key, 0 for ListID up to 10 for Sublevel. A name outside
// the list gives -1, which OrderByHeader turns into a rank behind them all.
int HeaderRank(std::string_view n) {
  for (int i = 0; i < int(std::size(kHeader)); ++i)
    if (n == kHeader[i]) return i;
  return -1;
}

// Layout names that differ from the element names QuickBooks sends: the
// layouts give repeating sub-records a "Ret" ending, and the non-US layout
// has its own country's spelling of a few fields.
bool SameName(std::string_view wire, std::string_view layout, const std::string& country) {
  // The layout's name is put in the country's spelling first, so a UK "County" meets the layout's
  // "Province". Where CountryFieldName gives an empty name, no element matches.
  layout = CountryFieldName(layout, country);
  if (wire == layout) return true;
  // The ending is allowed on the layout's side only: "DataExt" (7 letters) matches "DataExtRet"
  // (10), but not the other way round. Comparing the sizes first keeps both substr calls in range.
  return layout.size() == wire.size() + 3 && layout.substr(0, wire.size()) == wire &&
         layout.substr(wire.size()) == "Ret";
}

// Sorts the children in place by the position of the first layout child they match, going into
// sub-records before the level itself is sorted.
void OrderBy(pugi::xml_node node, const QbxmlTemplates::LayoutField& layout, const std::string& country) {
  auto kids = xml::ChildElements(node);
  if (kids.size() < 2 && kids.empty()) return;
  std::vector<std::pair<int, pugi::xml_node>> ranked;
  int last = -1;
  for (auto k : kids) {
    int rank = -1;
    for (int i = 0; i < int(layout.children.size()); ++i)
      if (SameName(k.name(), layout.children[size_t(i)].name, country)) {
        rank = i;
        break;
      }
    if (rank >= 0) {
      if (layout.children[size_t(rank)].IsAggregate()) OrderBy(k, layout.children[size_t(rank)], country);
      last = rank;
    } else {
      // With a layout A, B, C, the children C, X, A rank 2, 2, 0 and come out as A, C, X. Unknown
      // ones ahead of the first known child keep -1 and stay in front.
      rank = last;  // an element the layout lacks stays behind its predecessor
    }
    ranked.push_back({rank, k});
  }
  // Repeated lines share one rank, as do unknown elements with their predecessor, so the sort has
  // to be stable to keep their order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [rank, k] : ranked) node.append_move(k);
}

void OrderByHeader(pugi::xml_node node) {
  std::vector<std::pair<int, pugi::xml_node>> ranked;
  for (auto k : xml::ChildElements(node)) {
    int r = HeaderRank(k.name());
    // 100 lies above the highest header index, 10, so other fields follow the header in the order
    // they came. Sub-records are not entered here.
    ranked.push_back({r < 0 ? 100 : r, k});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [rank, k] : ranked) node.append_move(k);
}

}  // namespace

bool IsUSEdition(const std::string& country) { return country.empty() || platform::IEquals(country, "US"); }

std::string_view CountryFieldName(std::string_view layoutName, const std::string& country) {
  bool ukOrAu = platform::IEquals(country, "UK") || platform::IEquals(country, "AU");
  if (layoutName == "Province" && ukOrAu) return "County";
  if (layoutName == "SIN" && platform::IEquals(country, "UK")) return "NiNumber";
  // An empty name says the country has no such field; SameName then finds no element for it.
  if (layoutName == "SIN" && platform::IEquals(country, "AU")) return {};
  return layoutName;
}

const QbxmlTemplates::LayoutField* EditionRecordLayout(std::string_view retName, const std::string& country) {
  // Every non-US country shares the Canadian templates; CountryFieldName adjusts field names for
  // the UK and Australia.
  auto edition = IsUSEdition(country) ? QbxmlTemplates::TemplateEdition::US : QbxmlTemplates::TemplateEdition::Canada;
  if (auto layout = QbxmlTemplates::QbxmlTemplate::Get(edition).Record(retName)) return layout;
  return ExtraRecordLayout(retName);
}

bool EditionKeeps(const std::string& country, std::string_view type) {
  // Asks EditionRecordLayout, since RecordLayout would fall back to the US layout and hide that
  // the edition lacks the type.
  return IsUSEdition(country) || EditionRecordLayout(std::string(type) + "Ret", country) != nullptr;
}

const QbxmlTemplates::LayoutField* RecordLayout(std::string_view retName, const std::string& country) {
  if (auto layout = EditionRecordLayout(retName, country)) return layout;
  // A record the non-US layout lacks is written as the US one has it.
  if (!IsUSEdition(country)) return QbxmlTemplates::QbxmlTemplate::Get(QbxmlTemplates::TemplateEdition::US).Record(retName);
  return nullptr;
}

const QbxmlTemplates::LayoutField* LayoutChild(const QbxmlTemplates::LayoutField& layout, std::string_view wire,
                                               const std::string& country) {
  for (const auto& c : layout.children)
    if (SameName(wire, c.name, country)) return &c;
  return nullptr;
}

bool LayoutHasField(std::string_view retName, std::string_view field, const std::string& country) {
  const QbxmlTemplates::LayoutField* layout = RecordLayout(retName, country);
  // A record without a layout counts as having the field, as nothing is known against it.
  return !layout || LayoutChild(*layout, field, country);
}

std::optional<int> MaxTextLength(const QbxmlTemplates::LayoutField& field, bool online) {
  return field.MaxLength(online);
}

namespace {

void TextsOf(pugi::xml_node node, const std::string& path, std::set<std::pair<std::string, std::string>>& out) {
  for (auto k : xml::ChildElements(node)) {
    // The path carries no line number, so equal fields of repeated lines share one path, such as
    // "/InvoiceLineRet/Desc".
    std::string at = path + "/" + k.name();
    if (k.first_child().type() == pugi::node_element) TextsOf(k, at, out);
    else out.insert({at, k.text().get()});
  }
}

std::optional<Answer> FirstTooLong(pugi::xml_node node, const QbxmlTemplates::LayoutField& layout,
                                   const std::string& path, const std::set<std::pair<std::string, std::string>>& kept,
                                   const std::string& country, bool online) {
  for (auto k : xml::ChildElements(node)) {
    const QbxmlTemplates::LayoutField* field = nullptr;
    for (const auto& c : layout.children)
      if (SameName(k.name(), c.name, country)) {
        field = &c;
        break;
      }
    if (!field) continue;
    std::string at = path + "/" + k.name();
    if (field->IsAggregate()) {
      if (auto refused = FirstTooLong(k, *field, at, kept, country, online)) return refused;
      continue;
    }
    std::string text = k.text().get();
    // A text the record already held at this path is let through, so a change to one field is not
    // refused for an old long text in another.
    if (kept.count({at, text})) continue;
    if (auto refused = RefuseTooLong(*field, k.name(), text, online)) return refused;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Answer> RefuseTooLong(const QbxmlTemplates::LayoutField& field, std::string_view element,
                                    const std::string& text, bool online) {
  auto max = MaxTextLength(field, online);
  // No limit, or one of 0 or less, refuses nothing; a text exactly at the limit passes.
  if (!max || *max <= 0 || platform::Utf8Length(text) <= std::size_t(*max)) return std::nullopt;
  return TooLong(element, text);
}

Answer TooLong(std::string_view element, const std::string& text) {
  return Error(3070, "The string \"" + text + "\" in the field \"" + std::string(element) + "\" is too long.");
}

std::optional<Answer> RefuseTooLong(pugi::xml_node ret, pugi::xml_node before, const std::string& country,
                                    bool online) {
  const QbxmlTemplates::LayoutField* layout = RecordLayout(ret.name(), country);
  if (!layout) return std::nullopt;
  std::set<std::pair<std::string, std::string>> kept;
  // Without an earlier record the set stays empty and every field with a limit is measured. Both
  // walks start from an empty path, so their paths compare.
  if (before) TextsOf(before, "", kept);
  return FirstTooLong(ret, *layout, "", kept, country, online);
}

void OrderRecord(pugi::xml_node ret, const std::string& country) {
  if (const QbxmlTemplates::LayoutField* layout = RecordLayout(ret.name(), country)) {
    OrderBy(ret, *layout, country);
    return;
  }
  // Without a layout the record keeps the header order.
  OrderByHeader(ret);
}

}  // namespace QbSim
