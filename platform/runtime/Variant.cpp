#include "platform/runtime/Variant.h"

#include <cmath>

#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace platform {

VarType Variant::Type() const {
  // Must list the kinds in the order of v_'s alternatives, as the index alone picks the entry. An
  // alternative added or moved there needs the same change here.
  static constexpr VarType kinds[] = {VarType::Empty, VarType::Null,   VarType::Missing,
                                      VarType::Bool,  VarType::Int16,  VarType::Int32,
                                      VarType::Single, VarType::Double, VarType::Currency,
                                      VarType::Date,  VarType::String, VarType::Object,
                                      VarType::Array};
  return kinds[v_.index()];
}

bool Variant::IsNumeric() const {
  switch (Type()) {
    case VarType::Bool: case VarType::Int16: case VarType::Int32: case VarType::Single:
    case VarType::Double: case VarType::Currency: case VarType::Empty:
      return true;
    case VarType::String:
      return ParseDouble(std::get<std::string>(v_)).has_value();
    default:
      return false;
  }
}

double Variant::ToDouble() const {
  switch (Type()) {
    case VarType::Empty: return 0;
    // RaiseVb has to leave by throwing: no return follows it, and control would otherwise run on
    // into the Bool case.
    case VarType::Null: vb::RaiseVb(vb::kInvalidUseOfNull);
    // True is -1 in VB, not 1; the text "true" below follows suit.
    case VarType::Bool: return std::get<bool>(v_) ? -1 : 0;
    case VarType::Int16: return std::get<std::int16_t>(v_);
    case VarType::Int32: return std::get<std::int32_t>(v_);
    case VarType::Single: return std::get<float>(v_);
    case VarType::Double: return std::get<double>(v_);
    case VarType::Currency: return std::get<Currency>(v_).ToDouble();
    case VarType::Date: return std::get<OleDate>(v_).Value();
    case VarType::String: {
      const auto& s = std::get<std::string>(v_);
      if (auto d = ParseDouble(s)) return *d;
      if (IEquals(Trim(s), "true")) return -1;
      if (IEquals(Trim(s), "false")) return 0;
      vb::RaiseVb(vb::kTypeMismatch);
    }
    default: vb::RaiseVb(vb::kTypeMismatch);
  }
}

float Variant::ToSingle() const { return static_cast<float>(ToDouble()); }

bool Variant::ToBool() const {
  switch (Type()) {
    case VarType::Bool: return std::get<bool>(v_);
    case VarType::String: {
      auto s = Trim(std::get<std::string>(v_));
      if (IEquals(s, "true")) return true;
      if (IEquals(s, "false")) return false;
      // Tests the number itself, without rounding: "0.5" is true, though ToLong makes it 0.
      if (auto d = ParseDouble(s)) return *d != 0;
      vb::RaiseVb(vb::kTypeMismatch);
    }
    default: return ToDouble() != 0;
  }
}

std::int32_t Variant::ToLong() const {
  if (Type() == VarType::Int32) return std::get<std::int32_t>(v_);
  if (Type() == VarType::Currency) {
    // Currency is rounded in its own type and scaled down as an integer, so no double comes in
    // between. The range is tested in 64 bits, before the narrowing cast.
    Currency c = std::get<Currency>(v_).Rounded(0);
    std::int64_t w = c.Raw() / Currency::kScale;
    if (w > INT32_MAX || w < INT32_MIN) vb::RaiseVb(vb::kOverflow);
    return std::int32_t(w);
  }
  double d = ToDouble();
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding precedes the range
  // test, so 2147483647.5 overflows.
  double r = std::nearbyint(d);  // the default rounding mode is half to even
  // Written as a negated range so that NaN, which fails every comparison, raises overflow too
  // instead of reaching the cast.
  if (!(r <= 2147483647.0 && r >= -2147483648.0)) vb::RaiseVb(vb::kOverflow);
  return std::int32_t(r);
}

std::int16_t Variant::ToInt() const {
  std::int32_t l = ToLong();
  if (l > 32767 || l < -32768) vb::RaiseVb(vb::kOverflow);
  return std::int16_t(l);
}

Currency Variant::ToCurrency() const {
  switch (Type()) {
    case VarType::Currency: return std::get<Currency>(v_);
    case VarType::String: {
      if (auto c = Currency::Parse(std::get<std::string>(v_))) return *c;
      vb::RaiseVb(vb::kTypeMismatch);
    }
    case VarType::Int16: return Currency::FromInt(std::get<std::int16_t>(v_));
    case VarType::Int32: return Currency::FromInt(std::get<std::int32_t>(v_));
    default: return Currency::FromDouble(ToDouble());
  }
}

OleDate Variant::ToDate() const {
  switch (Type()) {
    case VarType::Date: return std::get<OleDate>(v_);
    case VarType::String: {
      const auto& s = std::get<std::string>(v_);
      // An ISO date is tried first; other text may still be a plain number, taken as the date's
      // numeric value.
      if (auto d = OleDate::ParseIso(Trim(s))) return *d;
      if (auto n = ParseDouble(s)) return OleDate(*n);
      vb::RaiseVb(vb::kTypeMismatch);
    }
    default: return OleDate(ToDouble());
  }
}

std::string Variant::ToString() const {
  switch (Type()) {
    case VarType::Empty: return "";
    case VarType::Null: vb::RaiseVb(vb::kInvalidUseOfNull);
    case VarType::Missing: vb::RaiseVb(vb::kTypeMismatch);
    case VarType::Bool: return std::get<bool>(v_) ? "True" : "False";
    case VarType::Int16: return IntToText(std::get<std::int16_t>(v_));
    case VarType::Int32: return IntToText(std::get<std::int32_t>(v_));
    // Seven digits suit a float: 0.1 stored as Single prints "0.1", where 15 digits would show
    // 0.100000001490116.
    case VarType::Single: return DoubleToText(std::get<float>(v_), 7);
    case VarType::Double: return DoubleToText(std::get<double>(v_), 15);
    case VarType::Currency: return std::get<Currency>(v_).ToText();
    case VarType::Date: {
      OleDate d = std::get<OleDate>(v_);
      DateParts p = d.Parts();
      // Midnight prints the date alone. Otherwise a value between -1 and 1 has no day part and
      // prints only the time, so 0.5 shows no date; the rest print both, with a blank at position
      // 10.
      if (p.hour == 0 && p.minute == 0 && p.second == 0) return d.ToIsoDate();
      if (d.Value() > -1 && d.Value() < 1) return d.ToIsoDateTime().substr(11);
      std::string s = d.ToIsoDateTime();
      s[10] = ' ';
      return s;
    }
    case VarType::String: return std::get<std::string>(v_);
    default: vb::RaiseVb(vb::kTypeMismatch);
  }
}

std::shared_ptr<Object> Variant::ToObject() const {
  if (Type() == VarType::Object) return std::get<std::shared_ptr<Object>>(v_);
  // Empty stands for no object; Null does not and raises a mismatch.
  if (Type() == VarType::Empty) return nullptr;
  vb::RaiseVb(vb::kTypeMismatch);
}

const VariantArray& Variant::ToArray() const {
  if (Type() != VarType::Array) vb::RaiseVb(vb::kTypeMismatch);
  // Hands out the shared array itself, not a copy, so the reference is good only while something
  // still owns that array.
  return *std::get<std::shared_ptr<VariantArray>>(v_);
}

bool Variant::operator==(const Variant& o) const {
  VarType a = Type(), b = o.Type();
  auto numeric = [](VarType t) {
    return t == VarType::Bool || t == VarType::Int16 || t == VarType::Int32 ||
           t == VarType::Single || t == VarType::Double || t == VarType::Currency ||
           t == VarType::Date;
  };
  if (numeric(a) && numeric(b)) {
    // Two Currency values are compared as they are, so no digits are lost in a double.
    if (a == VarType::Currency && b == VarType::Currency)
      return std::get<Currency>(v_) == std::get<Currency>(o.v_);
    return ToDouble() == o.ToDouble();
  }
  if (a != b) return false;
  switch (a) {
    case VarType::String: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
    case VarType::Object:
      // Objects are equal only when both point to the same one.
      return std::get<std::shared_ptr<Object>>(v_) == std::get<std::shared_ptr<Object>>(o.v_);
    case VarType::Array: return ToArray() == o.ToArray();
    default: return true;  // Empty, Null, Missing
  }
}

}  // namespace platform
