#pragma once
// Building the tables of an Access-kind database (an SQLite file): create the
// file, table definitions, fields with types and sizes, and indexes, with the
// error numbers the table builders branch on (3010 table exists, 3191 field
// exists, 3284 index exists, 3204 file exists).
//
// As in the object model it stands in for, a table definition is built in
// memory and made real by TableDefs().Append; a field or index appended to a
// table definition that is already in the database is added to the table at
// once. Index names are per table, as callers give them ("ListID" on many
// tables); the file keeps them under a per-table name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Ado.h"

namespace platform::dao {

enum DataTypeEnum {
  dbBoolean = 1, dbByte = 2, dbInteger = 3, dbLong = 4, dbCurrency = 5, dbSingle = 6, dbDouble = 7, dbDate = 8,
  dbText = 10, dbMemo = 12
};
// The field type of a column of that declared type ("CURRENCY", "VARCHAR(50)").
DataTypeEnum FieldTypeOf(std::string_view declaredType);
// Accepted and ignored: the file's text is UTF-8 and it sorts by code point.
constexpr int dbEncrypt = 2;
constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

class Database;
class TableDef;

class Field {
 public:
  Field(std::string name, DataTypeEnum type, long size);
  const std::string& Name() const { return name_; }
  DataTypeEnum Type() const { return type_; }
  // Text: characters (255 when created without a size); other types: bytes.
  long Size() const { return size_; }
  // Text fields here always take "" (kept for the callers that set it).
  bool AllowZeroLength() const { return allowZeroLength_; }
  void SetAllowZeroLength(bool v) { allowZeroLength_ = v; }
  // The column type as the file declares it ("VARCHAR(50)", "CURRENCY").
  std::string DeclaredType() const;

 private:
  std::string name_;
  DataTypeEnum type_;
  long size_;
  bool allowZeroLength_ = false;
};

class Index {
 public:
  explicit Index(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  bool IgnoreNulls() const { return ignoreNulls_; }
  void SetIgnoreNulls(bool v) { ignoreNulls_ = v; }
  std::shared_ptr<Field> CreateField(std::string name) { return std::make_shared<Field>(std::move(name), dbText, 0); }
  class FieldList {
   public:
    void Append(const std::shared_ptr<Field>& f) { fields_.push_back(f); }
    long Count() const { return long(fields_.size()); }
    Field& Item(long i);

   private:
    std::vector<std::shared_ptr<Field>> fields_;
  };
  FieldList& Fields() { return fields_; }

 private:
  std::string name_;
  bool ignoreNulls_ = false;
  FieldList fields_;
};

class TableDef : public std::enable_shared_from_this<TableDef> {
 public:
  explicit TableDef(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  // Raises 3259 for a type the file cannot hold.
  std::shared_ptr<Field> CreateField(std::string name, DataTypeEnum type, long size = 0);
  std::shared_ptr<Index> CreateIndex(std::string name) { return std::make_shared<Index>(std::move(name)); }

  class FieldList {
   public:
    // 3191 when the table has a field of that name already.
    void Append(const std::shared_ptr<Field>& f);
    long Count() const { return long(fields_.size()); }
    // By 0-based position or by name; 3265 when absent.
    Field& Item(long i);
    Field& Item(std::string_view name);

   private:
    friend class TableDef;
    friend class Database;
    TableDef* owner_ = nullptr;
    std::vector<std::shared_ptr<Field>> fields_;
  };
  class IndexList {
   public:
    // 3264 without fields, 3284 when the table has an index of that name.
    void Append(const std::shared_ptr<Index>& idx);
    long Count() const { return long(indexes_.size()); }
    Index& Item(long i);

   private:
    friend class TableDef;
    friend class Database;
    TableDef* owner_ = nullptr;
    std::vector<std::shared_ptr<Index>> indexes_;
  };
  FieldList& Fields();
  IndexList& Indexes();

 private:
  friend class Database;
  void CreateIndexNow(const Index& idx);
  std::string name_;
  std::weak_ptr<ado::Connection> conn_;  // set once the table is in the database
  FieldList fields_;
  IndexList indexes_;
};

class Database {
 public:
  explicit Database(std::shared_ptr<ado::Connection> conn, std::string path);
  const std::string& Name() const { return path_; }
  std::shared_ptr<TableDef> CreateTableDef(std::string name) { return std::make_shared<TableDef>(std::move(name)); }

  class TableDefList {
   public:
    // The database's tables in name order, read afresh.
    long Count();
    std::shared_ptr<TableDef> Item(long i);
    // 3265 when there is no such table.
    std::shared_ptr<TableDef> Item(std::string_view name);
    // 3010 when the table exists, 3264 when the definition has no field.
    void Append(const std::shared_ptr<TableDef>& td);
    void Delete(std::string_view name);

   private:
    friend class Database;
    Database* db_ = nullptr;
    std::vector<std::string> names_;
  };
  TableDefList& TableDefs() { return tableDefs_; }
  bool TableExists(std::string_view name);
  void Execute(std::string_view sql) { Conn().Execute(sql); }
  // The open connection under the database, for reading and writing rows.
  ado::Connection& Conn();
  const std::shared_ptr<ado::Connection>& Connection() const { return conn_; }
  void Close();

 private:
  std::shared_ptr<TableDef> Load(const std::string& name);
  std::shared_ptr<ado::Connection> conn_;
  std::string path_;
  TableDefList tableDefs_;
};

// A new, empty database file; 3204 when the file exists.
std::shared_ptr<Database> CreateDatabase(const std::string& path, std::string_view locale = dbLangGeneral,
                                         int options = 0);
// An existing file; 0x80004005 when it is missing or not a database.
std::shared_ptr<Database> OpenDatabase(const std::string& path, bool exclusive = false, bool readOnly = false);

}  // namespace platform::dao
