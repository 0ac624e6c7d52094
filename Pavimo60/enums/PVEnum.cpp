/*
 * Holds coded values in table order and finds them by key, position or code. Built-in rows and a
 * deferred fill wait as pending work until Build() turns them into values, so whatever reads or
 * extends the collection has to go through Build() first. Additions end in AddKeyed(), which
 * tracks the one value with an empty key apart from the collection's own keys.
 */
#include "Pavimo60/enums/PVEnum.h"

#include "Pavimo60/enums/EnumTableData.h"
#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "Pavimo60/session/PavimoErrors.h"
#include "Pavimo60/session/modQBObjLib.h"
#include "platform/runtime/ComponentError.h"

namespace Pavimo60 {

namespace {
// Key lookups with the spaces removed; the common case (no space) needs no copy.
template <class F>
auto WithKey(std::string_view text, F&& f) {
  // The view given to f may point into the local key below, so f must not keep or return it. "Net
  // Due" reaches f as "NetDue".
  if (text.find(' ') == std::string_view::npos) return f(text);
  const std::string key = modQBObjLib::MakeCollectionKey(text);
  return f(std::string_view(key));
}
}  // namespace

std::shared_ptr<PVEnum> PVEnum::Create() {
  EnsureLibraryStarted();
  return std::make_shared<PVEnum>();
}

std::shared_ptr<PVEnum> PVEnum::CreateOver(std::span<const detail::EnumRow> rows) {
  auto table = std::make_shared<PVEnum>();
  table->pendingRows_ = rows;
  return table;
}

void PVEnum::DeferFill(void (*fill)(PVEnum&)) {
  Build();  // a fill already pending runs first, so the order of fills holds
  pendingFill_ = fill;
}

// Const because reads trigger it; the members it changes are mutable. Rows come before the fill,
// which fixes the positions, and once both are consumed a call costs two tests.
void PVEnum::Build() const {
  if (!pendingRows_.empty()) {
    auto rows = pendingRows_;
    pendingRows_ = {};
    for (const auto& row : rows) {
      auto value = std::make_shared<pvEnumValue>(pvEnumValue::Internal{}, row.code, row.text, row.tag);
      AddKeyed(std::move(value), modQBObjLib::MakeCollectionKey(row.text));
    }
  }
  if (pendingFill_) {
    auto fill = pendingFill_;
    // Cleared before the call because fill adds through AddObject(), which calls Build() again;
    // still set, it would recurse without end.
    pendingFill_ = nullptr;
    fill(const_cast<PVEnum&>(*this));
  }
}

void PVEnum::AddKeyed(std::shared_ptr<pvEnumValue> value, std::string_view key) const {
  if (key.empty()) {
    if (emptyKeyPosition_) platform::vb::RaiseVb(platform::vb::kKeyAlreadyExists);
    values_.Add(std::move(value));
    // The count after adding is the new value's 1-based position: added third, it gives 3, so 0
    // stays free to mean none.
    emptyKeyPosition_ = values_.Count();
  } else {
    values_.Add(std::move(value), key);
  }
}

void PVEnum::AddObject(const std::shared_ptr<pvEnumValue>& value) {
  if (!value) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet);
  // Pending values go in first, so they keep the lower positions and a clash with one of their
  // keys is noticed now.
  Build();
  AddKeyed(value, value->CollectionKey());
}

std::shared_ptr<pvEnumValue> PVEnum::Add(std::int16_t code, std::string_view description,
                                         std::string_view xmlTag) {
  auto value = std::make_shared<pvEnumValue>(pvEnumValue::Internal{});
  value->SetCode(code);
  value->SetDescription(description);
  value->SetXMLTag(xmlTag);
  AddObject(value);
  return value;
}

const pvEnumValue* PVEnum::FindByKey(std::string_view text) const {
  Build();
  return WithKey(text, [this](std::string_view key) -> const pvEnumValue* {
    if (key.empty()) return emptyKeyPosition_ ? values_.Item(emptyKeyPosition_).get() : nullptr;
    auto* found = values_.Find(key);
    return found ? found->get() : nullptr;
  });
}

std::shared_ptr<pvEnumValue> PVEnum::ItemByKey(std::string_view text) const {
  Build();
  return WithKey(text, [this](std::string_view key) {
    if (key.empty()) {
      if (!emptyKeyPosition_) platform::vb::RaiseVb(platform::vb::kInvalidProcedureCall);
      return values_.Item(emptyKeyPosition_);
    }
    return values_.Item(key);
  });
}

std::shared_ptr<pvEnumValue> PVEnum::ItemAt(std::int32_t position) const {
  Build();
  // Checked while still signed, since the cast would make a negative position huge.
  if (position < 1) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return values_.Item(std::size_t(position));
}

std::shared_ptr<pvEnumValue> PVEnum::Item(const platform::Variant& indexKey) const {
  // The type decides, not the content: the text "3" is looked up as a key, the number 3 as a
  // position.
  if (indexKey.IsString()) return ItemByKey(indexKey.ToString());
  return ItemAt(indexKey.ToLong());
}

bool PVEnum::ItemExists(const platform::Variant& colKey) const {
  try {
    if (colKey.IsString()) return FindByKey(colKey.ToString()) != nullptr;
    const std::int32_t position = colKey.ToLong();
    // Count() runs Build(), so values still pending are counted too.
    return position >= 1 && position <= Count();
  } catch (const std::exception&) {
    return false;
  }
}

const pvEnumValue* PVEnum::FindByCode(std::int16_t code) const {
  Build();
  // A linear scan, as codes are not indexed; when two values share a code, the earlier one wins.
  for (const auto& value : std::as_const(values_))
    if (value->Code() == code) return value.get();
  return nullptr;
}

std::shared_ptr<pvEnumValue> PVEnum::ItemByCode(std::int16_t code) const {
  Build();
  for (const auto& value : std::as_const(values_))
    if (value->Code() == code) return value;
  modQBObjLib::RaiseObjectError("TypeCodes", msg::kUnknownCode);
}

std::int32_t PVEnum::Count() const {
  Build();
  return std::int32_t(values_.Count());
}

}  // namespace Pavimo60
