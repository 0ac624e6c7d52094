#pragma once
// pvEnumValue: one value of an enumeration table, a code with its display text
// and, where the qbXML name is not simply the display text without its blanks,
// a stored qbXML tag. The value is also an interface: the report descriptor
// implements it with a tag that does not fall back to the key.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/runtime/Variant.h"

namespace Pavimo60 {

class pvEnumValue : public virtual platform::Object {
 public:
  pvEnumValue(const pvEnumValue&) = delete;
  pvEnumValue& operator=(const pvEnumValue&) = delete;

  // The stored tag, or the collection key when none is stored. Other
  // implementations may return the stored tag alone; readers that need the
  // qbXML name of any value use TagOf().
  virtual std::string XMLTag() const;
  std::int16_t Code() const { return code_; }
  std::string Description() const { return std::string(desc_); }
  // The display text with every space removed: the value's key in its table.
  std::string CollectionKey() const;

  // The stored texts without a copy; valid while the value lives unchanged.
  std::string_view DescriptionView() const { return desc_; }
  std::string_view StoredXMLTag() const { return tag_; }

  // Library-internal setters, used when a value is made.
  void SetCode(std::int16_t code) { code_ = code; }
  void SetDescription(std::string_view text);
  void SetXMLTag(std::string_view tag);

 protected:
  // Only the library makes values; the key keeps the constructors out of
  // clients' reach while make_shared can still call them.
  struct Internal {
    explicit Internal() = default;
  };

 public:
  explicit pvEnumValue(Internal) {}
  // Over texts of static storage (the built-in rows): nothing is copied until
  // a setter changes a text.
  pvEnumValue(Internal, std::int16_t code, std::string_view staticText, std::string_view staticTag)
      : code_(code), desc_(staticText), tag_(staticTag) {}

 private:
  friend class PVEnum;
  std::int16_t code_ = 0;
  std::string_view desc_;
  std::string_view tag_;
  // Set once a setter gives a text of its own; the views above then point here.
  // A value is never copied or moved (it lives behind a shared_ptr), so the
  // views stay valid.
  std::string ownDesc_;
  std::string ownTag_;
};

// The qbXML tag of any value: its XMLTag when that is not empty, else its
// collection key.
std::string TagOf(const pvEnumValue& value);

}  // namespace Pavimo60
