#pragma once
// PVEnum: one enumeration table, its values in the order they were added, each
// keyed by its collection key (letter case ignored, one value per key).
// Values are never removed.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "Pavimo60/enums/EnumTableData.h"
#include "Pavimo60/enums/pvEnumValue.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class PVEnum : public virtual platform::Object {
 public:
  using Values = platform::KeyedCollection<std::shared_ptr<pvEnumValue>>;

  // A new, empty table for a client. Making it starts the library on this
  // thread when nothing of the library was made here before.
  static std::shared_ptr<PVEnum> Create();

  // Adds a value of any implementation (the report descriptors) under its
  // collection key. A key already present raises 457 and changes nothing.
  void AddObject(const std::shared_ptr<pvEnumValue>& value);
  // Makes a value and adds it as AddObject does.
  std::shared_ptr<pvEnumValue> Add(std::int16_t code, std::string_view description,
                                   std::string_view xmlTag = {});

  // A text is a key (its spaces removed, letter case ignored); any other value
  // a 1-based position. A missing key raises 5, a position outside 1 to
  // Count raises 9; a value that is neither raises as the Variant does.
  std::shared_ptr<pvEnumValue> Item(const platform::Variant& indexKey) const;
  std::shared_ptr<pvEnumValue> ItemByKey(std::string_view text) const;
  std::shared_ptr<pvEnumValue> ItemAt(std::int32_t position) const;
  // True when Item would find something; never raises.
  bool ItemExists(const platform::Variant& colKey) const;
  // The first value in table order with that code; raises 0x800403EB
  // "Unknown Code" when there is none.
  std::shared_ptr<pvEnumValue> ItemByCode(std::int16_t code) const;
  // As ItemByCode, without raising: null when no value has the code.
  const pvEnumValue* FindByCode(std::int16_t code) const;
  // As ItemByKey, without raising.
  const pvEnumValue* FindByKey(std::string_view text) const;

  std::int32_t Count() const;

  // for-each over the values in table order.
  Values::CIter begin() const {
    Build();
    return std::as_const(values_).begin();
  }
  Values::CIter end() const {
    Build();
    return std::as_const(values_).end();
  }

  // Library-internal: a table over built-in rows, whose values are made when
  // the table is first read, so a thread pays only for the tables it uses.
  static std::shared_ptr<PVEnum> CreateOver(std::span<const detail::EnumRow> rows);
  // Library-internal: fill is run on the table when it is first read (after
  // any rows it was made over).
  void DeferFill(void (*fill)(PVEnum&));

  PVEnum() = default;
  PVEnum(const PVEnum&) = delete;
  PVEnum& operator=(const PVEnum&) = delete;

 private:
  void Build() const;
  void AddKeyed(std::shared_ptr<pvEnumValue> value, std::string_view key) const;

  mutable Values values_;
  // The collection keeps no empty keys, while a value with an empty display
  // text is a valid member keyed by the empty text: its position is kept here
  // (0 for none). Values are never removed, so the position stays right.
  mutable std::size_t emptyKeyPosition_ = 0;
  mutable std::span<const detail::EnumRow> pendingRows_;
  mutable void (*pendingFill_)(PVEnum&) = nullptr;
};

}  // namespace Pavimo60
