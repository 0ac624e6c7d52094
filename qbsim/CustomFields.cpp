// Custom fields: their definitions (DataExtDef queries, adds, mods and
// deletes) and the values records and lines hold (DataExt adds, mods and
// deletes).
#include "qbsim/Engine.h"

#include <algorithm>
#include <functional>

#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace QbSim {

using platform::IEquals;
namespace xml = platform::xml;


// ---------------------------------------------------------------------------
// Custom fields.

Answer Engine::DataExtDefQuery(pugi::xml_node rq) {
  // A continued query takes no part in the filtering below; ContinueIterator answers it alone.
  if (IsContinue(rq)) return ContinueIterator(rq);
  std::vector<std::string> owners;
  for (auto o : xml::Children(rq, "OwnerID")) owners.push_back(std::string(platform::Trim(NodeText(o))));
  std::vector<std::string> assigned;
  for (auto o : xml::Children(rq, "AssignToObject")) assigned.push_back(std::string(platform::Trim(NodeText(o))));
  // Rowid order fixes the sequence in which Page receives the matches.
  Stmt s(file_.db(), "SELECT rowid, xml FROM records WHERE type='DataExtDef' ORDER BY rowid");
  std::vector<std::int64_t> rowids;
  while (s.Step()) {
    pugi::xml_document d;
    // A row whose xml does not parse is skipped rather than failing the whole query.
    if (!xml::Parse(d, s.Text(1)).ok) continue;
    auto r = d.document_element();
    std::string owner = ChildValue(r, "OwnerID");
    // No OwnerID in the request means no owner filter; several are alternatives, compared without
    // regard to case.
    if (!owners.empty() && std::none_of(owners.begin(), owners.end(),
                                        [&](auto& o) { return IEquals(o, owner); }))
      continue;
    // One shared object type is enough. A definition must pass both this and the owner filter, so
    // OwnerID 0 with Customer leaves out owner 0's definitions assigned only to Vendor.
    if (!assigned.empty()) {
      bool any = false;
      for (auto t : xml::Children(r, "AssignToObject"))
        if (std::find(assigned.begin(), assigned.end(), NodeText(t)) != assigned.end()) any = true;
      if (!any) continue;
    }
    rowids.push_back(s.Int(0));
  }
  return Page(rq, std::move(rowids), Shape{}, Render::DataExtDef);
}

// Stores a definition as a record of its own, under an ID made from owner and name: owner "0" and
// name "Color" give "DEF-0-Color". That ID is what makes the pair unique, and the mod, the delete
// and DataExtWrite rebuild it to find the definition.
Answer Engine::DataExtDefAdd(pugi::xml_node rq) {
  auto add = xml::Child(rq, "DataExtDefAdd");
  if (!add) ParseFailed();
  std::string owner = ChildValue(add, "OwnerID"), name = ChildValue(add, "DataExtName");
  if (name.empty()) ParseFailed();
  std::string key = "DEF-" + owner + "-" + name;
  if (file_.ById(key))
    return Error(3100, "The name \"" + name + "\" of the list element is already in use.");
  pugi::xml_document d;
  auto r = d.append_child("DataExtDefRet");
  // Put stores by ID, so the made-up key has to be in the element before it is stored.
  r.append_child("ListID").text().set(key.c_str());
  for (auto c : xml::ChildElements(add)) r.append_copy(c);
  // Checked before Put, so a refused definition leaves nothing in the file.
  if (auto refused = RefuseTooLong(r, {}, country_, online_)) return *refused;
  file_.Put(r, *FindType("DataExtDef"));
  // The key is internal to the file; it is taken off only after the store, to keep it out of the
  // answer.
  r.remove_child("ListID");
  Answer a;
  a.body = Serialize(r);
  return a;
}

// A definition is renamed (DataExtNewName), and assigned to or removed from
// object types; its type never changes. The answer is the whole definition.
Answer Engine::DataExtDefMod(pugi::xml_node rq) {
  auto mod = xml::Child(rq, "DataExtDefMod");
  if (!mod) ParseFailed();
  std::string owner = ChildValue(mod, "OwnerID"), name = ChildValue(mod, "DataExtName");
  std::string key = "DEF-" + owner + "-" + name;
  auto row = file_.ById(key);
  if (!row) return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto r = d.document_element();
  std::string newName = ChildValue(mod, "DataExtNewName");
  // Without a new name the key stays the same, and the clash check and the rename below are both
  // skipped.
  std::string newKey = newName.empty() ? key : "DEF-" + owner + "-" + newName;
  if (newKey != key && file_.ById(newKey))
    return Error(3100, "The name \"" + newName + "\" of the list element is already in use.");
  // Types already held are not added twice. Additions run before removals, so a type named in both
  // lists ends up removed.
  for (auto c : xml::Children(mod, "AssignToObject")) {
    bool held = false;
    for (auto a : xml::Children(r, "AssignToObject"))
      if (NodeText(a) == NodeText(c)) held = true;
    if (!held) r.append_copy(c);
  }
  for (auto c : xml::Children(mod, "RemoveFromObject"))
    for (auto a : xml::Children(r, "AssignToObject"))
      if (NodeText(a) == NodeText(c)) {
        r.remove_child(a);
        // The loop must end here, since the node it stands on has just been removed.
        break;
      }
  // A rename changes the record's ID, so Put alone would insert a second definition beside the old
  // one. The old record is removed first, but only after the length check, so a refusal leaves it
  // in place.
  if (newKey != key) {
    if (auto n = xml::Child(r, "DataExtName")) n.text().set(newName.c_str());
    if (auto id = xml::Child(r, "ListID")) id.text().set(newKey.c_str());
    if (auto refused = RefuseTooLong(r, {}, country_, online_)) return *refused;
    file_.Remove(key);
  }
  file_.Put(r, *FindType("DataExtDef"));
  if (auto id = xml::Child(r, "ListID")) r.remove_child(id);
  Answer a;
  a.body = Serialize(r);
  return a;
}

Answer Engine::DataExtDefDel(pugi::xml_node rq) {
  std::string owner = ChildValue(rq, "OwnerID"), name = ChildValue(rq, "DataExtName");
  std::string key = "DEF-" + owner + "-" + name;
  if (!file_.ById(key))
    return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  file_.Remove(key);
  Answer a;
  // This answer is joined as plain text, so the echoed values must be escaped here: "R&D" goes out
  // as "R&amp;D".
  a.body = "<DataExtDefDelRet><OwnerID>" + xml::EscapeText(owner) + "</OwnerID><DataExtName>" +
           xml::EscapeText(name) + "</DataExtName><TimeDeleted>" + FormatDateTime(now_) +
           "</TimeDeleted></DataExtDefDelRet>";
  return a;
}

// Serves add, mod and delete alike: finds the record, then the definition, then the node that
// holds the value, edits the parsed copy and stores the whole record again.
Answer Engine::DataExtWrite(pugi::xml_node rq, bool del) {
  auto op = xml::Child(rq, del ? "DataExtDel" : (xml::Child(rq, "DataExtAdd") ? "DataExtAdd" : "DataExtMod"));
  if (!op) ParseFailed();
  std::string owner = ChildValue(op, "OwnerID"), name = ChildValue(op, "DataExtName");
  std::string id;
  // A list record is found by ListID, or by FullName within the given type when the ID is empty;
  // without ListObjRef the target is a transaction.
  if (auto ref = xml::Child(op, "ListObjRef")) {
    id = ChildValue(ref, "ListID");
    if (id.empty()) {
      std::string type = ChildValue(op, "ListDataExtType");
      std::vector<const TypeInfo*> ts = QueryTypes(type == "Item" ? "Item" : type);
      if (auto row = file_.ByName(ChildValue(ref, "FullName"), ts)) id = row->id;
    }
  } else {
    id = ChildValue(op, "TxnID");
  }
  auto row = file_.ById(id);
  if (!row) return Error(3120, "Object \"" + id + "\" specified in the request cannot be found.");
  Stmt def(file_.db(), "SELECT xml FROM records WHERE id=?");
  def.Bind(1, "DEF-" + owner + "-" + name);
  if (!def.Step())
    return Error(3120, "Object \"" + name + "\" specified in the request cannot be found.");
  pugi::xml_document dd;
  xml::Parse(dd, def.Text(0));
  // The type comes from the stored definition, not from the request.
  std::string dataType = ChildValue(dd.document_element(), "DataExtType");
  // A text field holds as many characters as its type says.
  const std::string value = ChildValue(op, "DataExtValue");
  // 0 stands for no limit checked here. Characters count, not bytes: 255 two-byte letters (510
  // bytes) fit a STR255TYPE, 256 plain ones do not.
  const std::size_t valueMax = dataType == "STR255TYPE" ? 255 : dataType == "STR1024TYPE" ? 1024 : 0;
  if (!del && valueMax && platform::Utf8Length(value) > valueMax) return TooLong("DataExtValue", value);

  pugi::xml_document d;
  xml::Parse(d, row->xml);
  auto top = d.document_element();
  // A line's value (TxnLineID given) is kept in that line, a group's member
  // lines included.
  auto r = top;
  std::string lineId = ChildValue(op, "TxnLineID");
  if (!lineId.empty()) {
    // Searches depth first, testing each child's own TxnLineID before going into it; a null node
    // means no match. It is a std::function because the lambda calls itself.
    std::function<pugi::xml_node(pugi::xml_node)> find = [&](pugi::xml_node n) -> pugi::xml_node {
      for (auto c : xml::ChildElements(n)) {
        if (ChildValue(c, "TxnLineID") == lineId) return c;
        if (auto inner = find(c)) return inner;
      }
      return {};
    };
    r = find(top);
    if (!r) return Error(3120, "Object \"" + lineId + "\" specified in the request cannot be found.");
  }
  pugi::xml_node existing;
  for (auto e : xml::Children(r, "DataExtRet"))
    if (IEquals(ChildValue(e, "OwnerID"), owner) && ChildValue(e, "DataExtName") == name) existing = e;
  // Add and mod both drop the old value and append the new one, so a field is not held twice.
  if (existing) r.remove_child(existing);
  std::string body;
  if (!del) {
    auto e = r.append_child("DataExtRet");
    e.append_child("OwnerID").text().set(owner.c_str());
    e.append_child("DataExtName").text().set(name.c_str());
    e.append_child("DataExtType").text().set(dataType.c_str());
    e.append_child("DataExtValue").text().set(value.c_str());
    body = Serialize(e);
  } else {
    body = "<DataExtDelRet><OwnerID>" + xml::EscapeText(owner) + "</OwnerID><DataExtName>" +
           xml::EscapeText(name) + "</DataExtName><TimeDeleted>" + FormatDateTime(now_) +
           "</TimeDeleted></DataExtDelRet>";
  }
  // Stores from the top element even when only a line changed, because Put replaces the whole
  // record.
  file_.Put(top, *FindType(row->type));
  Answer a;
  a.body = body;
  return a;
}

}  // namespace QbSim
