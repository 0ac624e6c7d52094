#pragma once
// ListEntries: a chosen set of fields of every record of one QuickBooks list,
// handed back as strings without building list objects. The loader collects
// the item ListIDs with it; the list pickers fill their rows from it.
//
// The response is scanned as text in two passes (count, then fill), so the
// value table is allocated once at its final size. A refused query is not an
// empty list: its status stays in StatusCode and StatusMessage.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Pavimo60/enums/EnumTypes.h"  // voFields
#include "platform/runtime/Dispatch.h"

namespace pugi {
class xml_document;
}

namespace Pavimo60 {

class pvListObject;


// Values by (column, record), both 0-based here: column i follows Fields[i].
using FieldValueTable = std::vector<std::vector<std::string>>;

// The field codes of a by-name call: an array of numbers, or one number.
std::vector<std::int32_t> FieldCodesFrom(const platform::Variant& v);
platform::Variant FieldCodesTo(const std::vector<std::int32_t>& codes);
platform::Variant FieldValuesTo(const FieldValueTable& values);

namespace detail {
// A property called with a value is set, then read.
bool IsLet(const platform::DispatchArgs& a);
// Finds the response element `rsTag` ("<CustomerQueryRs") in an answer and
// reads its status: true with its place when records follow; false for no
// element or a status other than 0, a refusal (anything but "no match") kept
// in code and message so that no caller takes it for an empty list.
bool OpenResponse(std::string_view s, const std::string& rsTag, std::size_t& rsAt, std::int32_t& code,
                  std::string& message);
// The members ListEntries and TxnEntries share by name, after their record
// type's property (ListType, TxnType).
template <class T>
void AddEntryMembers(platform::DispatchTable<T>& t, std::string_view typeName, std::int32_t (T::*typeGet)() const,
                     void (T::*typeSet)(std::int32_t)) {
  using A = const platform::DispatchArgs&;
  t.Add(typeName, [typeGet, typeSet](T& e, A a) {
    if (IsLet(a)) (e.*typeSet)(a.Get(0, "value").ToLong());
    return platform::Variant((e.*typeGet)());
  });
  t.Add("Fields", [](T& e, A a) {
    if (IsLet(a)) e.SetFields(FieldCodesFrom(a.Get(0, "value")));
    return FieldCodesTo(e.Fields());
  });
  t.Add("Count", [](T& e, A) { return platform::Variant(e.Count()); });
  t.Add("FieldValueStrings", [](T& e, A) { return FieldValuesTo(e.Values()); });
  t.Add("StatusCode", [](T& e, A) { return platform::Variant(e.StatusCode()); });
  t.Add("StatusMessage", [](T& e, A) { return platform::Variant(e.StatusMessage()); });
}
}  // namespace detail

class ListEntries : public platform::Dispatchable {
 public:
  static std::shared_ptr<ListEntries> Create();
  ~ListEntries() override;

  std::int32_t ListType() const { return listType_; }
  void SetListType(std::int32_t v) { listType_ = v; }
  std::vector<std::int32_t> Fields() const { return fields_; }
  void SetFields(std::vector<std::int32_t> v) { fields_ = std::move(v); }
  bool IncludeCustomFields() const { return includeCustomFields_; }
  void SetIncludeCustomFields(bool v) { includeCustomFields_ = v; }
  std::int32_t Count() const { return count_; }
  FieldValueTable FieldValueStrings() const { return values_; }
  const FieldValueTable& Values() const { return values_; }
  // The status of the last query's answer when QuickBooks refused it
  // (anything but 0 and 1, "no match"); 0 and empty otherwise.
  std::int32_t StatusCode() const { return statusCode_; }
  const std::string& StatusMessage() const { return statusMessage_; }

  // Every record of ListType with that active status (qbEnumActiveStatus);
  // MaxReturned 0 for no limit. Always 0.
  std::int32_t GetByActiveStatus(std::int32_t ActiveStatus, std::int32_t MaxReturned = 0);
  // A walk over the records of ListType as list objects; no object after
  // the last.
  std::shared_ptr<pvListObject> GetFirst(std::int32_t MaxReturned = 0);
  std::shared_ptr<pvListObject> GetNext();

  // The element of a field code; empty for a code without one.
  static std::string FieldTag(std::int32_t code);
  // Library-internal: scans one response text into Count and the values.
  void ParseQueryRs(std::string_view response);

  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 private:
  ListEntries();
  pugi::xml_document& Doc();
  void CollectCustomFieldNames();
  std::string ListTag() const;

  std::int32_t listType_ = 0;
  std::vector<std::int32_t> fields_{voFldFullName};
  bool includeCustomFields_ = false;
  std::int32_t count_ = 0;
  FieldValueTable values_;
  std::int32_t statusCode_ = 0;
  std::string statusMessage_;
  std::string customNames_[7];
  // The document that holds the GetFirst answer and decodes values.
  std::unique_ptr<pugi::xml_document> doc_;
  std::unique_ptr<pugi::xml_document> walkDoc_;
  std::int32_t walkCount_ = 0, cursor_ = 0;
};

}  // namespace Pavimo60
