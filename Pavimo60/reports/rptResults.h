#pragma once
// What a report run gives back: its column headers (also the columns a
// request asks for), its rows and each row's cells. Read from the answer's
// ColDesc and ReportData elements; the database library stores them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

// The kinds of report row.
enum qbEnumRptRowType : int {
  qbRptRowTypeText = 1,
  qbrptRowTypeData = 2,
  qbRptRowTypeTotal = 3,
  qbRptRowTypeSubTotal = 4,
};

// The members of a report collection, in the order added, optionally keyed;
// Item takes a 1-based position or a key (9 and 5 for a miss).
template <class T>
class ReportMembers : public virtual platform::Object {
 public:
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  const std::shared_ptr<T>& Item(const platform::Variant& indexKey) const {
    if (indexKey.IsString()) return items_.Item(std::string_view(indexKey.ToString()));
    return At(indexKey.ToLong());
  }
  const std::shared_ptr<T>& At(std::int32_t position) const {
    if (position < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
    return items_.Item(std::size_t(position));
  }
  void Remove(const platform::Variant& indexKey) {
    if (indexKey.IsString()) items_.Remove(std::string_view(indexKey.ToString()));
    else items_.Remove(std::size_t(std::max<std::int32_t>(0, indexKey.ToLong())));
  }
  void Clear() { items_.Clear(); }
  // Appends a member (of another collection's making) and returns the new Count.
  std::int32_t AddObject(std::shared_ptr<T> member) {
    items_.Add(std::move(member));
    return Count();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  std::shared_ptr<T> Append(std::string_view key = {}) {
    auto m = std::make_shared<T>();
    items_.Add(m, key);
    return m;
  }
  platform::KeyedCollection<std::shared_ptr<T>> items_;
};

class rptColumnHeader : public virtual platform::Object {
 public:
  std::int32_t ID = 0;
  // A variant type number: 3, 4, 6, 7, 8, 11, or 0 for any other kind.
  std::int32_t DataType = 0;
  std::int32_t TitleRow = 0;
  std::string Title;
  // The report field; 0 for a column QuickBooks calls unsupported.
  std::int32_t Field = 0;

  std::int16_t TitleLines() const { return std::int16_t(lines_.size()); }
  // Re-creates the lines 1 to n, empty.
  void SetTitleLines(std::int16_t n);
  // 1-based; a line that does not exist raises 9.
  std::string TitleText(std::int32_t index) const;
  void SetTitleText(std::int32_t index, std::string text);
  // Reads one ColDesc element.
  void FromColDesc(pugi::xml_node colDesc);

 private:
  std::vector<std::string> lines_;
};

class rptColumnHeaders : public ReportMembers<rptColumnHeader> {
 public:
  static std::shared_ptr<rptColumnHeaders> Create() { return std::make_shared<rptColumnHeaders>(); }
  // The request names its columns.
  bool UserSet() const { return userSet_; }
  void SetUserSet(bool v) { userSet_ = v; }
  void Clear() {
    ReportMembers::Clear();
    userSet_ = false;
  }
  // A header for the report field, asked for by the request.
  std::shared_ptr<rptColumnHeader> Add(std::int32_t field) {
    userSet_ = true;
    return NewHeader(field);
  }
  // Library-internal: empties the headers and keeps UserSet; appends a header
  // without touching UserSet.
  void Reset() { ReportMembers::Clear(); }
  std::shared_ptr<rptColumnHeader> NewHeader(std::int32_t field) {
    auto h = Append();
    h->Field = field;
    return h;
  }

 private:
  bool userSet_ = false;
};

class rptColumn : public virtual platform::Object {
 public:
  std::int32_t ID = 0;
  std::string Text;
  std::string DataType;
  void FromColData(pugi::xml_node colData);
};

class rptColumns : public ReportMembers<rptColumn> {
 public:
  std::shared_ptr<rptColumn> Add() { return Append(); }
};

class rptRow : public virtual platform::Object {
 public:
  // 1 text, 2 data, 3 total, 4 subtotal; 0 for a row element of another name.
  std::int32_t RowType = 0;
  std::int32_t RowNumber = 0;
  std::string Text;
  std::string Name;
  std::string RowDataType;
  std::string RowDataValue;
  std::int32_t CollectionIndex = 0;
  std::int16_t IndentLevel = 0;
  platform::Variant UserData;
  std::string FullName;

  rptColumns& Columns() {
    if (!columns_) columns_ = std::make_shared<rptColumns>();
    return *columns_;
  }
  const std::shared_ptr<rptColumns>& ColumnsPtr() {
    Columns();
    return columns_;
  }
  bool HasCells() const { return columns_ && columns_->Count() > 0; }
  void FromRowElement(pugi::xml_node row);

 private:
  std::shared_ptr<rptColumns> columns_;
};

class rptRows : public ReportMembers<rptRow> {
 public:
  static std::shared_ptr<rptRows> Create() { return std::make_shared<rptRows>(); }
  std::shared_ptr<rptRow> Add() { return Append(); }
  std::shared_ptr<rptRow> AddWithKey(const std::string& key) { return Append(key); }
};

}  // namespace Pavimo60
