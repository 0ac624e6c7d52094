#pragma once
// The column choices of the browser's grids: per table name, the grid's
// columns in order with a hidden flag. In memory only, shared by every
// browse window of the process; a choice made for "invoice" applies to every
// grid of a table of that name. Columns are matched by position.
#include <memory>
#include <string>
#include <vector>

#include "Corvalt/CvCollection.h"

namespace cvbrowser {

class CvColumn : public virtual platform::Object {
 public:
  static std::shared_ptr<CvColumn> Create() { return std::shared_ptr<CvColumn>(new CvColumn()); }
  const std::string& Name() const { return name_; }
  void SetName(std::string v) { name_ = std::move(v); }
  bool Hidden() const { return hidden_; }
  void SetHidden(bool v) { hidden_ = v; }

 private:
  CvColumn() = default;
  std::string name_;
  bool hidden_ = false;
};

class CvColumns : public Corvalt::CvCollection<CvColumn, &CvColumn::Name, &CvColumn::SetName> {
 public:
  static std::shared_ptr<CvColumns> Create() { return std::shared_ptr<CvColumns>(new CvColumns()); }
  using CvCollection::Add;
  Ptr Add(const std::string& name, bool hidden) {
    auto c = Add(std::string_view(name));
    c->SetHidden(hidden);
    return c;
  }
  // The flags in column order, and back (a dialog that is cancelled puts
  // back what it found).
  std::vector<bool> HiddenFlags() const;
  void SetHiddenFlags(const std::vector<bool>& flags);

 private:
  CvColumns() = default;
};

class CvTable : public virtual platform::Object {
 public:
  static std::shared_ptr<CvTable> Create() { return std::shared_ptr<CvTable>(new CvTable()); }
  const std::string& TableName() const { return tableName_; }
  void SetTableName(std::string v) { tableName_ = std::move(v); }
  const std::shared_ptr<CvColumns>& Columns() const { return columns_; }

 private:
  CvTable() = default;
  std::string tableName_;
  std::shared_ptr<CvColumns> columns_ = CvColumns::Create();
};

class CvTables : public Corvalt::CvCollection<CvTable, &CvTable::TableName, &CvTable::SetTableName> {
 public:
  static std::shared_ptr<CvTables> Create() { return std::shared_ptr<CvTables>(new CvTables()); }

 private:
  CvTables() = default;
};

}  // namespace cvbrowser
