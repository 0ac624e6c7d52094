#pragma once
// Variant: the late-bound value of by-name calls, recordset fields and settings.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/runtime/Currency.h"
#include "platform/runtime/OleDate.h"

namespace platform {

// Base of every object a Variant can hold and the class factory can create.
class Object {
 public:
  virtual ~Object() = default;
};

class Variant;
using VariantArray = std::vector<Variant>;

enum class VarType { Empty, Null, Missing, Bool, Int16, Int32, Single, Double, Currency, Date,
                     String, Object, Array };

class Variant {
 public:
  struct EmptyT { bool operator==(const EmptyT&) const = default; };
  struct NullT { bool operator==(const NullT&) const = default; };
  struct MissingT { bool operator==(const MissingT&) const = default; };

  Variant() = default;
  static Variant Null() { Variant v; v.v_ = NullT{}; return v; }
  static Variant Missing() { Variant v; v.v_ = MissingT{}; return v; }
  Variant(bool b) : v_(b) {}
  Variant(std::int16_t i) : v_(i) {}
  Variant(int i) : v_(std::int32_t(i)) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(OleDate d) : v_(d) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(std::shared_ptr<Object> o) : v_(std::move(o)) {}
  Variant(VariantArray a) : v_(std::make_shared<VariantArray>(std::move(a))) {}

  VarType Type() const;
  bool IsEmpty() const { return Type() == VarType::Empty; }
  bool IsNull() const { return Type() == VarType::Null; }
  bool IsMissing() const { return Type() == VarType::Missing; }
  bool IsNumeric() const;
  bool IsString() const { return Type() == VarType::String; }
  bool IsObject() const { return Type() == VarType::Object; }

  // Conversions as the platform does them; a value that does not convert
  // raises 13 (Type mismatch), Null raises 94 (Invalid use of Null) and a
  // number too large raises 6. Empty converts to 0, "" and false.
  bool ToBool() const;
  std::int32_t ToLong() const;  // rounds half to even
  std::int16_t ToInt() const;
  double ToDouble() const;
  float ToSingle() const;
  Currency ToCurrency() const;
  OleDate ToDate() const;
  std::string ToString() const;  // numbers in their shortest form, booleans "True"/"False"
  std::shared_ptr<Object> ToObject() const;  // raises 13 when not an object
  const VariantArray& ToArray() const;
  // The held text without a copy, or nullptr when the value is not text.
  const std::string* StringPtr() const { return std::get_if<std::string>(&v_); }
  template <class T> std::shared_ptr<T> As() const { return std::dynamic_pointer_cast<T>(ToObject()); }

  // Value equality of the same kind; numbers compare by value across kinds.
  bool operator==(const Variant& o) const;

 private:
  std::variant<EmptyT, NullT, MissingT, bool, std::int16_t, std::int32_t, float, double, Currency,
               OleDate, std::string, std::shared_ptr<Object>, std::shared_ptr<VariantArray>> v_;
};

}  // namespace platform
