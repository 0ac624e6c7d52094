// Where a list record stands and what it is called: a modify that renames a
// record or moves it under another parent gives it and its sub-records their
// new full names and levels, and every record that refers to one of them
// answers with the new name from then on. QuickBooks keeps a reference as the
// record's ID and shows its current name; here the name stands in the
// referring record's text, so the texts are brought up to date, without
// changing their TimeModified: in QuickBooks nothing about those records
// changed, and a reader that asks for the records modified since a time does
// not get them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qbsim/Engine.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

namespace xml = platform::xml;

namespace {

void SetChildText(pugi::xml_node parent, const char* name, const std::string& value) {
  auto c = parent.child(name);
  if (!c) c = parent.append_child(name);
  c.text().set(value.c_str());
}

// Sets the FullName of every reference under `n` that names one of the IDs;
// true when one changed.
bool RenameRefs(pugi::xml_node n, const std::map<std::string, std::string>& names) {
  bool changed = false;
  for (auto c : xml::ChildElements(n)) {
    std::string_view name = c.name();
    if (name.size() > 3 && name.ends_with("Ref")) {
      auto it = names.find(std::string(platform::Trim(ChildValue(c, "ListID"))));
      if (it == names.end()) continue;
      auto full = c.child("FullName");
      if (full && full.text().get() == it->second) continue;
      if (!full) full = c.insert_child_after("FullName", c.child("ListID"));
      full.text().set(it->second.c_str());
      changed = true;
    } else if (c.first_child().type() == pugi::node_element) {
      changed = RenameRefs(c, names) || changed;
    }
  }
  return changed;
}

}  // namespace

void CarryListNames(CompanyFile& file, const std::map<std::string, std::string>& names) {
  if (names.empty()) return;
  std::vector<std::string> ids;
  for (const auto& [id, name] : names) ids.push_back("<ListID>" + id + "</ListID>");
  // The records that hold one of the IDs, found in one pass over the file
  // per few dozen names (as a delete finds whether a record is in use).
  struct Holder {
    std::string type, xml;
  };
  std::vector<Holder> holders;
  constexpr std::size_t kChunk = 40;
  for (std::size_t from = 0; from < ids.size(); from += kChunk) {
    std::string where;
    std::size_t to = std::min(ids.size(), from + kChunk);
    for (std::size_t i = from; i < to; ++i) where += std::string(i > from ? " OR " : "") + "instr(xml, ?) > 0";
    Stmt s(file.db(), "SELECT type, xml FROM records WHERE " + where + " ORDER BY rowid");
    for (std::size_t i = from; i < to; ++i) s.Bind(int(i - from + 1), ids[i]);
    while (s.Step()) holders.push_back({s.Text(0), s.Text(1)});
  }
  std::set<std::string> seen;
  for (const auto& h : holders) {
    pugi::xml_document d;
    if (!xml::Parse(d, h.xml).ok) continue;
    auto r = d.document_element();
    const TypeInfo* type = FindType(h.type);
    std::string key = ChildValue(r, type && type->txn ? "TxnID" : "ListID");
    if (!type || !seen.insert(key).second) continue;
    if (RenameRefs(r, names)) file.Put(r, *type);
  }
  // The company's and preferences' own references.
  for (const char* single : {"Company", "Preferences"}) {
    std::string text = file.Single(single);
    if (text.empty()) continue;
    pugi::xml_document d;
    if (!xml::Parse(d, text).ok) continue;
    if (RenameRefs(d.document_element(), names)) file.SetSingle(single, Serialize(d.document_element()));
  }
}

std::optional<Placement> PlaceListRecord(CompanyFile& file, pugi::xml_node ret, const CompanyFile::Row& before) {
  Placement p;
  p.oldFullName = ChildValue(ret, "FullName");
  p.oldSublevel = int(platform::ParseInt(ChildValue(ret, "Sublevel")).value_or(0));
  const std::string name = ChildValue(ret, "Name");
  p.fullName = name;
  if (auto parent = xml::Child(ret, "ParentRef")) {
    std::string parentId(platform::Trim(ChildValue(parent, "ListID")));
    auto row = parentId.empty() ? std::nullopt : file.ById(parentId);
    if (!row && parentId.empty()) {
      // A record imported with its parent's name alone.
      std::string nameGroup(FindType(before.type) ? FindType(before.type)->nameGroup : "");
      row = file.ByName(ChildValue(parent, "FullName"), QueryTypes(nameGroup == "item" ? "Item" : before.type));
    }
    if (!row) return std::nullopt;
    // Under itself or under one of its own sub-records it would stand nowhere.
    if (row->id == before.id ||
        (!p.oldFullName.empty() && platform::IStartsWith(row->name, p.oldFullName + ":"))) {
      p.refused = true;
      return p;
    }
    pugi::xml_document pd;
    xml::Parse(pd, row->xml);
    p.fullName = row->name + ":" + name;
    p.sublevel = int(platform::ParseInt(ChildValue(pd.document_element(), "Sublevel")).value_or(0)) + 1;
    SetChildText(parent, "FullName", row->name);
  }
  if (ret.child("FullName")) SetChildText(ret, "FullName", p.fullName);
  if (ret.child("Sublevel") || p.sublevel > 0) SetChildText(ret, "Sublevel", platform::IntToText(p.sublevel));
  return p;
}

std::string LongestMovedName(CompanyFile& file, const TypeInfo& type, const Placement& p) {
  const std::string& oldFull = p.oldFullName;
  if (oldFull.empty() || oldFull == p.fullName) return {};
  Stmt kids(file.db(), "SELECT name FROM records WHERE grp=? AND substr(name,1,length(?)+1)=?||':'");
  kids.Bind(1, type.nameGroup).Bind(2, oldFull).Bind(3, oldFull);
  std::string longest;
  while (kids.Step()) {
    std::string name = p.fullName + kids.Text(0).substr(oldFull.size());
    if (platform::Utf8Length(name) > platform::Utf8Length(longest)) longest = std::move(name);
  }
  return longest;
}

std::map<std::string, std::string> MoveSubRecords(CompanyFile& file, const TypeInfo& type, const Placement& p) {
  std::map<std::string, std::string> renamed;
  const std::string& oldFull = p.oldFullName;
  if (oldFull.empty() || (oldFull == p.fullName && p.oldSublevel == p.sublevel)) return renamed;
  Stmt kids(file.db(), "SELECT id, xml FROM records WHERE grp=? AND substr(name,1,length(?)+1)=?||':'");
  kids.Bind(1, type.nameGroup).Bind(2, oldFull).Bind(3, oldFull);
  std::vector<std::pair<std::string, std::string>> list;
  while (kids.Step()) list.push_back({kids.Text(0), kids.Text(1)});
  for (auto& [kid, kidXml] : list) {
    pugi::xml_document kd;
    xml::Parse(kd, kidXml);
    auto k = kd.document_element();
    std::string name = p.fullName + ChildValue(k, "FullName").substr(oldFull.size());
    SetChildText(k, "FullName", name);
    if (auto pr = k.child("ParentRef")) {
      std::string pf = ChildValue(pr, "FullName");
      if (platform::IEquals(pf, oldFull) || platform::IStartsWith(pf, oldFull + ":"))
        SetChildText(pr, "FullName", p.fullName + pf.substr(oldFull.size()));
    }
    if (k.child("Sublevel")) {
      int level = int(platform::ParseInt(ChildValue(k, "Sublevel")).value_or(0));
      SetChildText(k, "Sublevel", platform::IntToText(level + p.sublevel - p.oldSublevel));
    }
    std::string kn = k.name();
    if (const TypeInfo* kt = FindType(kn.substr(0, kn.size() - 3))) file.Put(k, *kt);
    renamed[kid] = name;
  }
  return renamed;
}

}  // namespace QbSim
