#include "PavimoDB60/AccessSchema.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "Pavimo60/dbwriter/SchemaDialect.h"
#include "PavimoDB60/ModResconvert.h"
#include "PavimoDB60/PvDatabaseErrors.h"
#include "platform/ado/Dao.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "qbxml_templates/QbxmlTemplates.h"

namespace PavimoDB60 {

// The templates library's reader.
using QbxmlTemplates::TemplateEdition;
using QbxmlTemplates::LayoutField;
using QbxmlTemplates::QbxmlTemplate;
using QbxmlTemplates::ResourceBytes;
using QbxmlTemplates::RegisterResource;
using QbxmlTemplates::FieldKind;
using QbxmlTemplates::ClassifyField;
using QbxmlTemplates::IsLongTextBlock;
using QbxmlTemplates::DerivedTable;
using QbxmlTemplates::DeriveAccessTables;

namespace {

namespace dao = platform::dao;
using platform::ComponentError;

bool EndsWith(std::string_view s, std::string_view end) { return s.size() >= end.size() && s.ends_with(end); }
bool StartsWith(std::string_view s, std::string_view head) { return s.size() >= head.size() && s.starts_with(head); }

// The two errors a table build passes over: the table or field is there
// already, or the engine refused the call's arguments.
bool PassedOver(const ComponentError& e) {
  return e.Number == platform::vb::kTableExists || e.Number == platform::vb::kInvalidProcedureCall;
}

// A leaf's field type: the kind's own for its place (currency, long
// integer, yes/no, date; everything else a text).
dao::DataTypeEnum LeafDaoType(const LayoutField& f, LeafRole role) {
  return dao::FieldTypeOf(LeafColumnType(DialectFor(Access2000), f.name, f.placeholder, role));
}

// Creates, appends and (for text) marks a field; a name the table has
// already keeps its first definition.
void AddField(dao::TableDef& td, const std::string& name, dao::DataTypeEnum type, long size = 0) {
  auto f = td.CreateField(name, type, type == dao::dbText ? size : 0);
  try {
    td.Fields().Append(f);
  } catch (const ComponentError& e) {
    if (e.Number == platform::ado::err::kFieldExists) return;
    throw;
  }
  if (type == dao::dbText) td.Fields().Item(std::string_view(name)).SetAllowZeroLength(true);
}

// A text leaf's field: the length the Access path reads for it, but never
// shorter than the longest text QuickBooks takes in the element; beyond an
// Access text's 255 characters, a memo.
void AddTextLeaf(dao::TableDef& td, const std::string& name, const LayoutField& f, dao::DataTypeEnum type) {
  if (type != dao::dbText) return AddField(td, name, type, f.accessLength);
  const int widest = f.WidestLength().value_or(0);
  if (widest > 255) return AddField(td, name, dao::dbMemo);
  AddField(td, name, dao::dbText, std::max(f.accessLength, widest));
}

void AddReference(dao::TableDef& td, const std::string& name, long size = 0) {
  AddField(td, name + "_ListID", dao::dbText, size);
  AddField(td, name + "_FullName", dao::dbText, size);
}

void MainColumns(dao::TableDef& td, const LayoutField& rec) {
  for (const auto& c : rec.children) {
    if (c.name.empty()) continue;
    switch (ClassifyField(c)) {
      case FieldKind::Address:
        for (const auto& s : c.children)
          if (!s.name.empty()) AddTextLeaf(td, c.name + "_" + s.name, s, dao::dbText);
        break;
      case FieldKind::Reference: AddReference(td, c.name); break;
      case FieldKind::LineRecord:
      case FieldKind::NoColumn: break;
      case FieldKind::Plain:
        AddTextLeaf(td, c.name, c, IsLongTextBlock(c) ? dao::dbMemo : LeafDaoType(c, LeafRole::Record));
        break;
    }
  }
}

void DetailColumns(dao::TableDef& td, const LayoutField& line) {
  for (const auto& c : line.children) {
    if (c.name.empty()) continue;
    if (EndsWith(c.name, "Ref")) AddReference(td, c.name);
    else if (!EndsWith(c.name, "Ret"))
      AddTextLeaf(td, c.name, c, IsLongTextBlock(c) ? dao::dbMemo : LeafDaoType(c, LeafRole::Line));
  }
}

void NestedColumns(dao::TableDef& td, const LayoutField& line) {
  for (const auto& c : line.children) {
    if (c.name.empty()) continue;
    if (EndsWith(c.name, "Ref")) AddReference(td, c.name, 255);
    else if (c.WidestLength().value_or(0) > 255) AddField(td, c.name, dao::dbMemo);
    else AddField(td, c.name, dao::dbText, 255);
  }
}

// The columns every table of the file gets after its own: the keys of the
// detail tables, the journal's extras and the custom-field columns (fewer on
// the name and item tables, whose custom fields are limited).
void AddJetExtraColumns(dao::TableDef& td) {
  static constexpr std::string_view kItemTables[] = {"ItemService", "ItemNonInventory", "ItemOtherCharge",
                                                     "ItemSubtotal", "ItemDiscount", "ItemPayment",
                                                     "ItemSalesTax", "ItemSalesTaxGroup", "ItemGroup",
                                                     "ItemInventory"};
  const std::string& name = td.Name();
  if (EndsWith(name, "Detail")) {
    AddField(td, "IDKEY", dao::dbText);
    AddField(td, "GroupIDKEY", dao::dbText);
    if (EndsWith(name, "LineGroupDetail")) AddField(td, "TxnLineID", dao::dbText);
  } else if (name == "JournalEntry") {
    AddField(td, "Name", dao::dbText);
    AddField(td, "TxnType", dao::dbText);
  }
  if (name == "DataExtDetail") AddField(td, "OwnerType", dao::dbText);
  int customFields = 8;
  if (name == "Vendor" || name == "Customer" || name == "OtherName" || name == "Employee") customFields = 7;
  else if (std::find(std::begin(kItemTables), std::end(kItemTables), name) != std::end(kItemTables)) customFields = 5;
  else if (EndsWith(name, "LineDetail")) customFields = 7;
  for (int k = 1; k <= customFields; ++k) AddField(td, "CustomField" + platform::IntToText(k), dao::dbText);
}

// The table's key index, on its first field named ListID, TxnID or IDKEY,
// and one on the ListID of each reference: a renamed record's name is
// carried to the rows that name it by that ID.
void AddJetIndex(dao::TableDef& td) {
  if (StartsWith(td.Name(), "MSys")) return;
  auto add = [&](const std::string& f, bool ignoreNulls) {
    auto idx = td.CreateIndex(f);
    idx->Fields().Append(idx->CreateField(f));
    idx->SetIgnoreNulls(ignoreNulls);
    td.Indexes().Append(idx);
  };
  for (long j = 0; j < td.Fields().Count(); ++j) {
    const std::string& f = td.Fields().Item(j).Name();
    if (f != "ListID" && f != "TxnID" && f != "IDKEY") continue;
    add(f, false);
    break;
  }
  // Most references of a row are empty: those rows are not in the index.
  for (long j = 0; j < td.Fields().Count(); ++j)
    if (const std::string& f = td.Fields().Item(j).Name(); IsReferenceIdColumn(f)) add(f, true);
}

// Makes a table real with every column it will have, in one statement: a
// column added to a table that exists costs SQLite a rewrite of the whole
// schema, thousands of times over for a file of this size.
void AppendTable(dao::Database& db, const std::shared_ptr<dao::TableDef>& td) {
  AddJetIndex(*td);
  db.TableDefs().Append(td);
}

// The history table and the system tables every Access-kind database gets,
// with their text and date fields ("name:D" is a date, "name:M" a memo: the
// company file's path, which may be longer than a text's 255 characters).
struct SystemTableDef {
  const char* name;
  std::vector<std::string_view> fields;
};
const std::vector<SystemTableDef>& SystemTableDefs() {
  static const std::vector<SystemTableDef> defs = {
      {"History", {"TableName", "ModifiedDate:D", "QBWFile:M"}},
      {"entity", {"ListID", "FullName", "TableName"}},
      {"items", {"ListID", "FullName", "TableName"}},
      {"terms", {"ListID", "FullName", "TableName"}},
      {"error_table", {"Error_Num", "Error_Table", "Error_Field", "Error_Desc", "TIME_DATE:D"}},
      {"userconfig", {"Name", "Password", "Email", "Type", "LastLogin:D"}},
  };
  return defs;
}

// A system table's definition, every field in it, before it is in a database.
std::shared_ptr<dao::TableDef> SystemTableDefinition(const SystemTableDef& def) {
  auto td = std::make_shared<dao::TableDef>(def.name);
  for (auto f : def.fields) {
    if (EndsWith(f, ":D")) AddField(*td, std::string(f.substr(0, f.size() - 2)), dao::dbDate);
    else if (EndsWith(f, ":M")) AddField(*td, std::string(f.substr(0, f.size() - 2)), dao::dbMemo);
    else AddField(*td, std::string(f), dao::dbText);
  }
  AddJetExtraColumns(*td);
  return td;
}

void SystemTable(dao::Database& db, const SystemTableDef& def) { AppendTable(db, SystemTableDefinition(def)); }

// A template table's definition with every field it will have, before it
// is in a database; none for a record that gives no field of its own.
std::shared_ptr<dao::TableDef> TableDefinition(const DerivedTable& t) {
  auto td = std::make_shared<dao::TableDef>(t.name);
  switch (t.kind) {
    case DerivedTable::Kind::Main: MainColumns(*td, *t.record); break;
    case DerivedTable::Kind::Detail: DetailColumns(*td, *t.record); break;
    case DerivedTable::Kind::SubDetail: NestedColumns(*td, *t.record); break;
  }
  if (td->Fields().Count() == 0) return nullptr;
  AddJetExtraColumns(*td);
  return td;
}

void CreateHistoryTable(dao::Database& db) {
  try {
    SystemTable(db, SystemTableDefs().front());
  } catch (const ComponentError&) {
    // An existing History table stays as it is.
  }
}

void CreateSystemTables(dao::Database& db) {
  for (std::size_t i = 1; i < SystemTableDefs().size(); ++i) SystemTable(db, SystemTableDefs()[i]);
}

void Step(const std::function<void()>& step) {
  try {
    step();
  } catch (const ComponentError& e) {
    if (!PassedOver(e)) throw;
  }
}

}  // namespace

void BuildAccessTables(dao::Database& db, const QbxmlTemplate& tmpl) {
  // One transaction: a few thousand statements cost one disk flush.
  db.Conn().BeginTrans();
  try {
    for (const auto& t : DeriveAccessTables(tmpl))
      if (auto td = TableDefinition(t)) Step([&] { AppendTable(db, td); });
    CreateHistoryTable(db);
    Step([&] { CreateSystemTables(db); });
    db.Conn().CommitTrans();
  } catch (...) {
    try {
      db.Conn().RollbackTrans();
    } catch (...) {
      // the build's own failure is the one the caller sees
    }
    throw;
  }
}

void CreateAccessDatabase(const std::string& path, const QbxmlTemplate& tmpl) {
  auto db = dao::CreateDatabase(path, dao::dbLangGeneral, dao::dbEncrypt);
  try {
    BuildAccessTables(*db, tmpl);
    db->Close();
  } catch (...) {
    try {
      db->Close();
    } catch (...) {
      // the build's own failure is the one the caller sees
    }
    throw;
  }
}

std::map<std::string, std::vector<std::string>> AccessTableColumns(const QbxmlTemplate& tmpl) {
  std::map<std::string, std::vector<std::string>> out;
  auto add = [&](const std::shared_ptr<dao::TableDef>& td) {
    auto& columns = out[platform::ToLower(td->Name())];
    for (long i = 0; i < td->Fields().Count(); ++i) columns.push_back(td->Fields().Item(i).Name());
  };
  for (const auto& t : DeriveAccessTables(tmpl))
    if (auto td = TableDefinition(t)) add(td);
  for (const auto& def : SystemTableDefs()) add(SystemTableDefinition(def));
  return out;
}

std::vector<std::string> AccessTableNames(const QbxmlTemplate& tmpl) {
  std::vector<std::string> names;
  for (const auto& t : DeriveAccessTables(tmpl)) names.push_back(t.name);
  for (const auto& def : SystemTableDefs()) names.push_back(def.name);
  return names;
}

int TemplateDatabaseId(QBDBVersion version) { return version == CanadianVersion ? 104 : 103; }

std::string_view TemplateDatabaseBytes(int resourceId) {
  static std::mutex mu;
  std::lock_guard<std::mutex> lock(mu);
  std::string_view have = ResourceBytes(resourceId);
  if (!have.empty()) return have;
  if (resourceId != 103 && resourceId != 104) return {};
  const auto& tmpl = QbxmlTemplate::Get(resourceId == 104 ? TemplateEdition::Canada : TemplateEdition::US);
  std::string path;
  if (!GetTempXmlFileName("", "TDB", 0, path)) platform::Raise(platform::vb::kPathNotFound, src::kPavimoDB, "No temporary file could be made.");
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove(path, ec);
  struct Cleanup {
    std::string p;
    ~Cleanup() {
      std::error_code e;
      fs::remove(p, e);
      fs::remove(p + "-wal", e);
      fs::remove(p + "-shm", e);
    }
  } cleanup{path};
  {
    auto db = dao::CreateDatabase(path, dao::dbLangGeneral, dao::dbEncrypt);
    BuildAccessTables(*db, tmpl);
    // A self-contained file: every page in the database file itself.
    db->Execute("PRAGMA journal_mode=DELETE");
    db->Close();
  }
  std::ifstream in(path, std::ios::binary);
  // Kept for the rest of the process, as the resource table requires.
  auto* bytes = new std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes->empty()) platform::Raise(err::kFileRead, "", msg::kFileRead);
  RegisterResource(resourceId, *bytes);
  return ResourceBytes(resourceId);
}

}  // namespace PavimoDB60
