/*
 * Turns table, field and index objects into SQL run on an SQLite file, and reads tables back into
 * such objects. A TableDef starts without a connection, so what is appended to it stays in memory
 * until TableDefList::Append creates the table and hands it the connection. From then on each
 * appended field or index runs its own statement first and joins the list after. Load goes the
 * other way and returns a connected TableDef built from the columns of an existing table. Calls on
 * the database go through Conn(), which raises once the connection is closed.
 */
#include "platform/ado/Dao.h"

#include <filesystem>

#include "platform/ado/Backend.h"
#include "platform/runtime/Text.h"

namespace platform::dao {

namespace err = ado::err;

namespace {

constexpr ErrNum kInvalidFieldType = 3259;
constexpr ErrNum kNoFieldDefined = 3264;

std::string Quote(std::string_view name) { return ado::QuoteIdentifier(ado::DatabaseKind::Access, name); }

// Index names are per table for callers and per file for SQLite.
std::string FileIndexName(std::string_view table, std::string_view index) {
  // SQLite keeps one set of index names for the whole file, so the table name goes in: "ListID" on
  // table Parts becomes ix_parts_ListID and does not clash with "ListID" on another table.
  return "ix_" + ToLower(table) + "_" + std::string(index);
}

DataTypeEnum TypeOf(const ado::ColumnInfo& c) {
  switch (c.cls) {
    case ado::TypeClass::LongText: return dbMemo;
    case ado::TypeClass::Boolean: return dbBoolean;
    // The width in bytes picks the type: 1 gives dbByte, 2 gives dbInteger, and other widths, 8
    // included, give dbLong.
    case ado::TypeClass::Integer: return c.definedSize == 1 ? dbByte : c.definedSize == 2 ? dbInteger : dbLong;
    case ado::TypeClass::Currency:
    case ado::TypeClass::Numeric: return dbCurrency;
    case ado::TypeClass::Double: return c.type == ado::adSingle ? dbSingle : dbDouble;
    case ado::TypeClass::Date: return dbDate;
    default: return dbText;
  }
}

std::string ConnectionStringFor(const std::string& path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path;
}

}  // namespace

DataTypeEnum FieldTypeOf(std::string_view declaredType) {
  // The column name is left empty because TypeOf looks only at class, size and type.
  return TypeOf(ado::ColumnFromDeclaredType("", declaredType));
}

// The size passed in counts only for text: dbText with 0 becomes 255, while dbLong with 50 still
// becomes 4. The default branch gives 8 bytes to currency, double and date.
Field::Field(std::string name, DataTypeEnum type, long size) : name_(std::move(name)), type_(type), size_(size) {
  switch (type) {
    case dbText: size_ = size > 0 ? size : 255; break;
    case dbMemo: size_ = 0; break;
    case dbBoolean: case dbByte: size_ = 1; break;
    case dbInteger: size_ = 2; break;
    case dbLong: case dbSingle: size_ = 4; break;
    default: size_ = 8; break;
  }
}

std::string Field::DeclaredType() const {
  switch (type_) {
    case dbText: return "VARCHAR(" + IntToText(size_) + ")";
    case dbMemo: return "LONGTEXT";
    case dbBoolean: return "BIT";
    case dbByte: return "TINYINT";
    case dbInteger: return "SMALLINT";
    case dbLong: return "INTEGER";
    case dbCurrency: return "CURRENCY";
    case dbSingle: return "REAL";
    case dbDouble: return "DOUBLE";
    case dbDate: return "DATETIME";
  }
  // Reached only by a value outside the enumerators; this class does not check the type,
  // TableDef::CreateField does.
  return "VARCHAR(255)";
}

Field& Index::FieldList::Item(long i) {
  if (i < 0 || i >= Count()) vb::RaiseVb(vb::kItemNotFound, "DAO.Fields");
  return *fields_[std::size_t(i)];
}

std::shared_ptr<Field> TableDef::CreateField(std::string name, DataTypeEnum type, long size) {
  switch (type) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong: case dbCurrency: case dbSingle: case dbDouble:
    case dbDate: case dbText: case dbMemo:
      break;
    default:
      Raise(kInvalidFieldType, "DAO.TableDef", "Invalid field data type.");
  }
  // A zero or negative size passes here, and the Field constructor makes it 255.
  if (type == dbText && size > 255) Raise(vb::kInvalidProcedureCall, "DAO.TableDef", "Invalid field size.");
  return std::make_shared<Field>(std::move(name), type, size);
}

TableDef::FieldList& TableDef::Fields() {
  // The lists hold a raw pointer to their table, set on each access, so that Append can reach the
  // table's name and connection.
  fields_.owner_ = this;
  return fields_;
}

TableDef::IndexList& TableDef::Indexes() {
  indexes_.owner_ = this;
  return indexes_;
}

void TableDef::FieldList::Append(const std::shared_ptr<Field>& f) {
  if (!f || !ado::IsValidIdentifier(f->Name())) Raise(vb::kInvalidProcedureCall, "DAO.Fields", "Invalid field name.");
  for (auto& x : fields_)
    if (IEquals(x->Name(), f->Name())) Raise(err::kFieldExists, "DAO.Fields", "Cannot define field more than once.");
  // For a table not yet in the database the lock gives null, and the field is only remembered.
  // Otherwise the column is added first, so a statement that throws leaves the list as it was.
  if (owner_)
    if (auto conn = owner_->conn_.lock()) {
      conn->Execute("ALTER TABLE " + Quote(owner_->name_) + " ADD COLUMN " + Quote(f->Name()) + " " +
                    f->DeclaredType());
    }
  fields_.push_back(f);
}

Field& TableDef::FieldList::Item(long i) {
  if (i < 0 || i >= Count()) vb::RaiseVb(vb::kItemNotFound, "DAO.Fields");
  return *fields_[std::size_t(i)];
}

Field& TableDef::FieldList::Item(std::string_view name) {
  for (auto& f : fields_)
    if (IEquals(f->Name(), name)) return *f;
  Raise(err::kItemNotFound, "DAO.Fields", "Item not found in this collection. (" + std::string(name) + ")");
}

// Without a connection this does nothing; TableDefList::Append calls it again for each remembered
// index once the table exists.
void TableDef::CreateIndexNow(const Index& idx) {
  auto conn = conn_.lock();
  if (!conn) return;
  std::string cols;
  for (long i = 0; i < const_cast<Index&>(idx).Fields().Count(); ++i) {
    if (!cols.empty()) cols += ", ";
    cols += Quote(const_cast<Index&>(idx).Fields().Item(i).Name());
  }
  // No index of a sync database is primary or unique. A row whose index
  // fields are Null has no entry (a partial index): it costs nothing to write.
  std::string where;
  // The conditions are joined with AND, so for an index on A and B one Null in either is enough to
  // keep the row out.
  if (idx.IgnoreNulls())
    for (long i = 0; i < const_cast<Index&>(idx).Fields().Count(); ++i)
      where += (where.empty() ? " WHERE " : " AND ") + Quote(const_cast<Index&>(idx).Fields().Item(i).Name()) +
               " IS NOT NULL";
  try {
    conn->Execute("CREATE INDEX " +
                  Quote(FileIndexName(name_, idx.Name())) + " ON " + Quote(name_) + " (" + cols + ")" + where);
  } catch (const ComponentError& e) {
    // Load does not fill the index list, so an index already in the file is first noticed here, by
    // the engine's message. It is turned into the number callers branch on; other errors go on
    // unchanged.
    if (IFind(e.Description, "already exists") != std::string::npos)
      Raise(err::kIndexExists, "DAO.Indexes", "Index already exists.");
    throw;
  }
}

void TableDef::IndexList::Append(const std::shared_ptr<Index>& idx) {
  if (!idx || !ado::IsValidIdentifier(idx->Name())) Raise(vb::kInvalidProcedureCall, "DAO.Indexes", "Invalid index name.");
  if (idx->Fields().Count() == 0)
    Raise(kNoFieldDefined, "DAO.Indexes", "No field defined--cannot append TableDef or Index.");
  for (auto& x : indexes_)
    if (IEquals(x->Name(), idx->Name())) Raise(err::kIndexExists, "DAO.Indexes", "Index already exists.");
  if (owner_) owner_->CreateIndexNow(*idx);
  indexes_.push_back(idx);
}

Index& TableDef::IndexList::Item(long i) {
  if (i < 0 || i >= Count()) vb::RaiseVb(vb::kItemNotFound, "DAO.Indexes");
  return *indexes_[std::size_t(i)];
}

Database::Database(std::shared_ptr<ado::Connection> conn, std::string path)
    : conn_(std::move(conn)), path_(std::move(path)) {
  // The list points back at this object, so a Database has to stay at the address where it was
  // built; a copy's list would still use the original.
  tableDefs_.db_ = this;
}

ado::Connection& Database::Conn() {
  if (!conn_ || conn_->State() != ado::adStateOpen)
    Raise(err::kObjectClosed, "DAO.Database", "Object invalid or no longer set.");
  return *conn_;
}

void Database::Close() {
  // The connection object is kept after closing, so a second Close does nothing and a later Conn()
  // raises.
  if (conn_ && conn_->State() == ado::adStateOpen) conn_->Close();
}

bool Database::TableExists(std::string_view name) { return Conn().TableExists(name); }

// Each call builds a new TableDef, so a field appended to one is not seen in another loaded
// earlier.
std::shared_ptr<TableDef> Database::Load(const std::string& name) {
  auto td = std::make_shared<TableDef>(name);
  for (auto& c : Conn().Columns(name)) {
    auto f = std::make_shared<Field>(c.name, TypeOf(c), c.cls == ado::TypeClass::Text ? c.definedSize : 0);
    f->SetAllowZeroLength(true);
    // Goes straight into the vector, past Append's checks and its ALTER TABLE, because the column
    // is already in the file.
    td->fields_.fields_.push_back(f);
  }
  td->conn_ = conn_;
  td->fields_.owner_ = td.get();
  td->indexes_.owner_ = td.get();
  return td;
}

long Database::TableDefList::Count() {
  names_ = db_->Conn().TableNames();
  return long(names_.size());
}

std::shared_ptr<TableDef> Database::TableDefList::Item(long i) {
  // Uses the names left by the last Count or Item by position, and reads them again when the list
  // is empty or the position lies outside it.
  if (names_.empty() || i < 0 || i >= long(names_.size())) names_ = db_->Conn().TableNames();
  if (i < 0 || i >= long(names_.size())) vb::RaiseVb(vb::kItemNotFound, "DAO.TableDefs");
  return db_->Load(names_[std::size_t(i)]);
}

std::shared_ptr<TableDef> Database::TableDefList::Item(std::string_view name) {
  // Load gets the name as the database spells it, not as the caller typed it.
  for (auto& n : db_->Conn().TableNames())
    if (IEquals(n, name)) return db_->Load(n);
  Raise(err::kItemNotFound, "DAO.TableDefs", "Item not found in this collection. (" + std::string(name) + ")");
}

void Database::TableDefList::Append(const std::shared_ptr<TableDef>& td) {
  auto& conn = db_->Conn();
  if (!td || !ado::IsValidIdentifier(td->Name()))
    Raise(vb::kInvalidProcedureCall, "DAO.TableDefs", "Invalid table name.");
  if (td->fields_.fields_.empty())
    Raise(kNoFieldDefined, "DAO.TableDefs", "No field defined--cannot append TableDef or Index.");
  if (conn.TableExists(td->Name()))
    Raise(err::kTableExists, "DAO.TableDefs", "Table '" + td->Name() + "' already exists.");
  std::string cols;
  for (auto& f : td->fields_.fields_) {
    if (!cols.empty()) cols += ", ";
    // Fields ID (dbLong) and Title (dbText, 50) give the quoted names followed by INTEGER and
    // VARCHAR(50), parted by a comma.
    cols += Quote(f->Name()) + " " + f->DeclaredType();
  }
  conn.Execute("CREATE TABLE " + Quote(td->Name()) + " (" + cols + ")");
  // Must come after CREATE TABLE and before the index loop: CreateIndexNow returns without doing
  // anything while the connection is unset.
  td->conn_ = db_->conn_;
  td->fields_.owner_ = td.get();
  td->indexes_.owner_ = td.get();
  for (auto& idx : td->indexes_.indexes_) td->CreateIndexNow(*idx);
  // Drops the cached names so that the next Item by position sees the new table.
  names_.clear();
}

void Database::TableDefList::Delete(std::string_view name) {
  auto& conn = db_->Conn();
  if (!conn.TableExists(name))
    Raise(err::kItemNotFound, "DAO.TableDefs", "Item not found in this collection. (" + std::string(name) + ")");
  conn.Execute("DROP TABLE " + Quote(name));
  names_.clear();
}

std::shared_ptr<Database> CreateDatabase(const std::string& path, std::string_view, int) {
  std::string p = ReplaceAll(path, "\\", "/");
  if (p.empty()) Raise(3044, "DAO.Workspace", "'' is not a valid path.");
  std::error_code ec;
  // With an error code the check does not throw; if it cannot tell, it answers false and creation
  // goes ahead.
  if (std::filesystem::exists(p, ec))
    Raise(err::kDatabaseExists, "DAO.Workspace", "Database already exists: '" + path + "'.");
  // Creation is the one place a missing file is made.
  ado::OpenSqliteBackend(p, true, 30).reset();
  return OpenDatabase(p);
}

std::shared_ptr<Database> OpenDatabase(const std::string& path, bool, bool) {
  std::string p = ReplaceAll(path, "\\", "/");
  auto conn = ado::Connection::Create();
  conn->Open(ConnectionStringFor(p));
  // Name() therefore returns the path with forward slashes, even when the caller gave backslashes.
  return std::make_shared<Database>(std::move(conn), p);
}

}  // namespace platform::dao
