// Column types, the conversion table, identifiers and the Access-to-SQLite
// statement forms: the pieces every backend shares.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ado/Backend.h"
#include "platform/runtime/Text.h"

namespace platform::ado {

namespace {

// Matches anywhere inside `s`, not just whole words, which is why FamilyOf asks its exact table
// before it comes here.
bool Has(std::string_view s, std::string_view word) { return IFind(s, word) != std::string_view::npos; }

// The numbers in "(50)" or "(19,4)" of a declared type.
void SizeArgs(std::string_view decl, long& a, long& b) {
  // -1 stands for "not given" and -2 in `a` for MAX, so callers can tell both from a real size.
  // "DECIMAL(19,4)" gives 19 and 4, "VARCHAR(50)" gives 50 and -1, "NVARCHAR(MAX)" gives -2 and
  // -1. With no closing bracket the rest of the text is read as the inside.
  a = b = -1;
  auto open = decl.find('(');
  if (open == std::string_view::npos) return;
  auto close = decl.find(')', open);
  auto inner = decl.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  auto comma = inner.find(',');
  if (auto v = ParseInt(Trim(inner.substr(0, comma)))) a = long(*v);
  if (IEquals(Trim(inner.substr(0, comma)), "max")) a = -2;
  if (comma != std::string_view::npos)
    if (auto v = ParseInt(Trim(inner.substr(comma + 1)))) b = long(*v);
}

// The limits set here are the ones IntegerForColumn enforces and the ones ValuesChangedBy and
// WholeDigitsOf compare, so a change of range here changes which values are refused and which type
// differences are reported.
void SetInt(ColumnInfo& c, DataTypeEnum t, long size, std::int64_t lo, std::int64_t hi) {
  c.type = t;
  c.cls = TypeClass::Integer;
  c.definedSize = size;
  c.minInt = lo;
  c.maxInt = hi;
}

// The size reported for long texts and binaries. TextForColumn checks lengths for TypeClass::Text
// alone, so this number is never held against a value.
constexpr long kLongTextSize = 2147483647;

// What the first word of a declared type makes of a column; the size in
// brackets then settles the few words that depend on it.
enum class TypeFamily : std::uint8_t {
  // A step between the many type words and the column settings: FamilyOf goes from word to family,
  // SetFromFamily from family and bracketed numbers to the column. A new spelling of a known type
  // therefore needs just a row in kTypeWords.
  Boolean, TinyInt, Byte, SmallInt, Int, BigInt, Currency, Decimal, Number, Double, Single, Date,
  LongText, Text, Char, VarChar, Binary, Other,
};

// The word must be written in upper case, because FamilyOf compares it exactly with a head that
// ColumnFromDeclaredType has upper-cased.
struct TypeWord {
  std::string_view word;
  TypeFamily family;
};

// Every kind's words for its column types; the first row of a word wins
// (LONG is DAO's long integer, not Oracle's long text).
constexpr TypeWord kTypeWords[] = {
    {"BIT", TypeFamily::Boolean},        {"BOOLEAN", TypeFamily::Boolean},   {"BOOL", TypeFamily::Boolean},
    {"YESNO", TypeFamily::Boolean},      {"LOGICAL", TypeFamily::Boolean},   {"TINYINT", TypeFamily::TinyInt},
    {"BYTE", TypeFamily::Byte},          {"SMALLINT", TypeFamily::SmallInt}, {"SHORT", TypeFamily::SmallInt},
    {"INT2", TypeFamily::SmallInt},      {"INT", TypeFamily::Int},           {"INTEGER", TypeFamily::Int},
    {"LONG", TypeFamily::Int},           {"INT4", TypeFamily::Int},          {"MEDIUMINT", TypeFamily::Int},
    {"COUNTER", TypeFamily::Int},        {"AUTOINCREMENT", TypeFamily::Int}, {"BIGINT", TypeFamily::BigInt},
    {"INT8", TypeFamily::BigInt},        {"CURRENCY", TypeFamily::Currency}, {"MONEY", TypeFamily::Currency},
    {"SMALLMONEY", TypeFamily::Currency}, {"DECIMAL", TypeFamily::Decimal},  {"NUMERIC", TypeFamily::Decimal},
    {"DEC", TypeFamily::Decimal},        {"NUMBER", TypeFamily::Number},     {"DOUBLE", TypeFamily::Double},
    {"FLOAT", TypeFamily::Double},       {"FLOAT8", TypeFamily::Double},     {"BINARY_DOUBLE", TypeFamily::Double},
    {"REAL", TypeFamily::Single},        {"SINGLE", TypeFamily::Single},     {"FLOAT4", TypeFamily::Single},
    {"BINARY_FLOAT", TypeFamily::Single}, {"DATETIME", TypeFamily::Date},    {"DATE", TypeFamily::Date},
    {"TIMESTAMP", TypeFamily::Date},     {"TIME", TypeFamily::Date},         {"SMALLDATETIME", TypeFamily::Date},
    {"DATETIME2", TypeFamily::Date},     {"MEMO", TypeFamily::LongText},     {"LONGTEXT", TypeFamily::LongText},
    {"MEDIUMTEXT", TypeFamily::LongText}, {"NTEXT", TypeFamily::LongText},   {"CLOB", TypeFamily::LongText},
    {"NCLOB", TypeFamily::LongText},     {"LONGCHAR", TypeFamily::LongText}, {"TINYTEXT", TypeFamily::LongText},
    {"TEXT", TypeFamily::Text},          {"STRING", TypeFamily::Char},       {"IMAGE", TypeFamily::Binary},
    {"RAW", TypeFamily::Binary},         {"BYTEA", TypeFamily::Binary},
};

// The family of an upper-case first word: a word of the table, else any
// character type (VARCHAR, NCHAR, CHARACTER) or binary one (BLOB, VARBINARY).
TypeFamily FamilyOf(std::string_view head) {
  // The table has to come before the substring tests below: LONGCHAR holds "CHAR" and
  // BINARY_DOUBLE holds "BINARY", and without their rows they would come out as a sized text and a
  // binary.
  for (const TypeWord& w : kTypeWords)
    if (w.word == head) return w.family;
  // NVARCHAR2 holds both "CHAR" and "VAR" and is a VarChar, NCHAR a Char. The two differ in
  // SetFromFamily only by the length they get when no size is given.
  if (Has(head, "CHAR")) return Has(head, "VAR") ? TypeFamily::VarChar : TypeFamily::Char;
  if (Has(head, "BLOB") || Has(head, "BINARY")) return TypeFamily::Binary;
  return TypeFamily::Other;
}

// The size counts characters, not bytes: TextForColumn holds it against Utf8Length.
void SetText(ColumnInfo& c, long size) {
  c.type = adVarWChar;
  c.cls = TypeClass::Text;
  c.definedSize = size;
}

void SetLongText(ColumnInfo& c) {
  c.type = adLongVarWChar;
  c.cls = TypeClass::LongText;
  c.definedSize = kLongTextSize;
}

void SetFixed(ColumnInfo& c, DataTypeEnum t, TypeClass cls, long size) {
  c.type = t;
  c.cls = cls;
  c.definedSize = size;
}

// A missing precision becomes 18 and a missing scale 0, so a bare DECIMAL keeps whole numbers only
// and AmountForColumn rounds to them.
void SetNumeric(ColumnInfo& c, long precision, long scale) {
  SetFixed(c, adNumeric, TypeClass::Numeric, 19);
  c.precision = precision > 0 ? int(precision) : 18;
  c.scale = scale >= 0 ? int(scale) : 0;
}

// `a` and `b` are the bracketed numbers (-1 when absent, `a` -2 for MAX).
void SetFromFamily(ColumnInfo& c, TypeFamily family, long a, long b) {
  switch (family) {
    case TypeFamily::Boolean: SetFixed(c, adBoolean, TypeClass::Boolean, 2); return;
    case TypeFamily::TinyInt:
      if (a == 1) SetFixed(c, adBoolean, TypeClass::Boolean, 2);  // MySQL's TINYINT(1) is its boolean
      else SetInt(c, adUnsignedTinyInt, 1, 0, 255);
      return;
    case TypeFamily::Byte: SetInt(c, adUnsignedTinyInt, 1, 0, 255); return;
    case TypeFamily::SmallInt: SetInt(c, adSmallInt, 2, -32768, 32767); return;
    case TypeFamily::Int:
      SetInt(c, adInteger, 4, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
      return;
    case TypeFamily::BigInt:
      // Variants carry 53 bits exactly at most.
      SetInt(c, adBigInt, 8, -(std::int64_t(1) << 53), std::int64_t(1) << 53);
      return;
    case TypeFamily::Currency:
      SetFixed(c, adCurrency, TypeClass::Currency, 8);
      c.precision = 19;
      c.scale = 4;
      return;
    case TypeFamily::Decimal: SetNumeric(c, a, b); return;
    // Nine digits are the limit because 999999999 fits 32 bits while a ten-digit number may not.
    // NUMBER(9) becomes an integer, NUMBER(10) a numeric of precision 10 and scale 0, and
    // NUMBER(9,2) a numeric because it has decimals.
    case TypeFamily::Number:
      // Oracle's NUMBER without precision is a float; NUMBER(9) at most an integer.
      if (a < 0) SetFixed(c, adDouble, TypeClass::Double, 8);
      else if (b <= 0 && a > 0 && a <= 9) SetInt(c, adInteger, 4, -999999999, 999999999);
      else SetNumeric(c, a, b);
      return;
    case TypeFamily::Double: SetFixed(c, adDouble, TypeClass::Double, 8); return;
    case TypeFamily::Single: SetFixed(c, adSingle, TypeClass::Double, 4); return;
    case TypeFamily::Date: SetFixed(c, adDate, TypeClass::Date, 8); return;
    case TypeFamily::LongText: SetLongText(c); return;
    case TypeFamily::Text:
      // TEXT(n) is Access's sized text; bare TEXT is a long text on servers and
      // in SQLite.
      if (a > 0) SetText(c, a);
      else SetLongText(c);
      return;
    case TypeFamily::Char:
    case TypeFamily::VarChar:
      // Without a size VARCHAR is 255 long, CHAR one character.
      if (a == -2) SetLongText(c);  // VARCHAR(MAX)
      else SetText(c, a > 0 ? a : (family == TypeFamily::VarChar ? 255 : 1));
      return;
    case TypeFamily::Binary: SetFixed(c, adLongVarBinary, TypeClass::Binary, kLongTextSize); return;
    case TypeFamily::Other: break;
  }
  // Reached by type words that no rule knows: such a column is treated as a text of 255 characters
  // instead of raising an error.
  SetText(c, 255);
}

}  // namespace

ColumnInfo ColumnFromDeclaredType(std::string name, std::string_view declared) {
  ColumnInfo c;
  c.name = std::move(name);
  c.declaredType = std::string(Trim(declared));
  // This view points into c.declaredType, so that string must stay as it is until the size and the
  // first word have been read.
  std::string_view d = c.declaredType;
  long a, b;
  // Sets both numbers in every case, which is why they are declared without a value.
  SizeArgs(d, a, b);
  // The word before any '(' or blank decides; no word at all is a text.
  std::string head = ToUpper(d.substr(0, d.find_first_of("( ")));
  // "double precision" is decided by DOUBLE and "int unsigned" by INT; "VARCHAR (20)" still gets
  // its 20, since SizeArgs looks for the bracket in the whole declaration.
  TypeFamily family = head.empty() ? TypeFamily::Other : FamilyOf(head);
  SetFromFamily(c, family, a, b);
  return c;
}

// The converters dereference their optional right after the check that calls this, so it must not
// return to them. For a column Price of DECIMAL(5,2) the text ends in "(column Price DECIMAL(5,2):
// number out of range)".
void RaiseValueRejected(const ColumnInfo& column, std::string_view why) {
  std::string desc = "Multiple-step operation generated errors. Check each status value. (column " + column.name;
  if (!column.declaredType.empty()) desc += " " + column.declaredType;
  desc += ": ";
  desc += why;
  desc += ")";
  Raise(err::kValueRejected, "Microsoft Cursor Engine", desc);
}

namespace {

std::optional<double> NumberOf(const Variant& v) {
  // A date counts as its serial number. Types not listed give no value, and the caller turns that
  // into an error naming the column.
  switch (v.Type()) {
    case VarType::Bool:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
      return v.ToDouble();
    case VarType::String: {
      auto t = Trim(*v.StringPtr());
      // A blank text is no number, not zero, so it is refused by a number column instead of being
      // stored as 0.
      if (t.empty()) return std::nullopt;
      return ParseDouble(t);
    }
    default:
      return std::nullopt;
  }
}

std::optional<bool> BoolOf(const Variant& v) {
  if (v.Type() == VarType::Bool) return v.ToBool();
  // The words are tried before the number, and any number other than zero is true, so "-1" and "1"
  // both mean yes. A text that is neither a word nor a number gives no value.
  if (const std::string* s = v.StringPtr()) {
    auto t = Trim(*s);
    if (IEquals(t, "true") || IEquals(t, "yes") || IEquals(t, "on")) return true;
    if (IEquals(t, "false") || IEquals(t, "no") || IEquals(t, "off")) return false;
    if (auto d = ParseDouble(t)) return *d != 0;
    return std::nullopt;
  }
  if (auto d = NumberOf(v)) return *d != 0;
  return std::nullopt;
}

std::optional<OleDate> DateOf(const Variant& v) {
  if (v.Type() == VarType::Date) return v.ToDate();
  if (v.Type() == VarType::String) {
    std::string s = v.ToString();
    std::string t(Trim(s));
    // ParseIso is given the "T" form, so "2024-03-01 08:30:00" has its blank at position 10
    // replaced first. Only a text of at least 19 characters, long enough for a full time, is
    // changed.
    if (t.size() >= 19 && t[10] == ' ') t[10] = 'T';
    // The shortest date accepted is ten characters, as in "2024-03-01". This check also keeps the
    // substr calls below, at positions 0, 5 and 8, within the text.
    if (t.size() < 10) return std::nullopt;
    // Reject "2009-02-30": the date must read back as written.
    auto d = OleDate::ParseIso(t);
    if (!d) return std::nullopt;
    auto p = d->Parts();
    auto y = ParseInt(std::string_view(t).substr(0, 4)), m = ParseInt(std::string_view(t).substr(5, 2)),
         dd = ParseInt(std::string_view(t).substr(8, 2));
    if (!y || !m || !dd || p.year != *y || p.month != *m || p.day != *dd) return std::nullopt;
    return d;
  }
  // Plain numbers are taken as date serials. Booleans and currency values are not, although
  // NumberOf would give a number for them, so a date column refuses them.
  switch (v.Type()) {
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Single:
    case VarType::Double:
      return OleDate(v.ToDouble());
    default:
      return std::nullopt;
  }
}

std::string TextOf(const Variant& v) {
  // Dates go through DateText so that a text column gets the year-month-day form. The buffer is
  // read by the returned length, because DateText does not end the text there for a midnight
  // value.
  if (v.Type() == VarType::Date) {
    char buf[kDateTextSize];
    return std::string(buf, DateText(v.ToDate(), buf));
  }
  return v.ToString();
}

}  // namespace

namespace {

void PartsText(const DateParts& p, char out[20]) {
  // Writes digits from the right, so short numbers get leading zeros: 7 in width 2 becomes "07".
  // The value must not be negative and must fit the width, since higher digits would be dropped.
  auto put = [&](std::size_t at, int v, int width) {
    for (int k = width - 1; k >= 0; --k) {
      out[at + std::size_t(k)] = char('0' + v % 10);
      v /= 10;
    }
  };
  put(0, p.year, 4);
  out[4] = '-';
  put(5, p.month, 2);
  out[7] = '-';
  put(8, p.day, 2);
  out[10] = ' ';
  put(11, p.hour, 2);
  out[13] = ':';
  put(14, p.minute, 2);
  out[16] = ':';
  put(17, p.second, 2);
  out[19] = 0;
}

}  // namespace

// Writes the time even at midnight, unlike DateText, so the text has a fixed length of 19
// characters and an ending zero.
void DateTimeText(OleDate d, char out[20]) { PartsText(d.Parts(), out); }

// Returns the length to use. `out` needs room for kDateTextSize characters whatever the result, as
// PartsText writes 19 characters and a zero even when only the first ten are counted.
std::size_t DateText(OleDate d, char* out) {
  DateParts p = d.Parts();
  const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
  // PartsText has four places for the year and no sign, so other years take the longer ISO text,
  // cut to the size of the buffer.
  if (p.year < 0 || p.year > 9999) {
    std::string t = midnight ? d.ToIsoDate() : ReplaceAll(d.ToIsoDateTime(), "T", " ");
    std::size_t n = std::min(t.size(), kDateTextSize);
    t.copy(out, n);
    return n;
  }
  PartsText(p, out);
  // At midnight the length stops after the day, so a value without a time reads "2024-03-01" and
  // not "2024-03-01 00:00:00".
  return midnight ? 10 : 19;
}

namespace {

// Takes an empty optional for "could not be read", so this one check serves values, texts,
// infinities and NaN alike.
Variant DoubleForColumn(std::optional<double> d, const ColumnInfo& col) {
  if (!d || !std::isfinite(*d)) RaiseValueRejected(col, "not a number");
  // A single-precision column is checked for range only; the value goes on as a double and is not
  // rounded to a float here.
  if (col.type == adSingle && std::fabs(*d) > double(std::numeric_limits<float>::max()))
    RaiseValueRejected(col, "number out of range");
  return Variant(*d);
}

Variant AmountForColumn(std::optional<Currency> c, const ColumnInfo& col) {
  if (!c) RaiseValueRejected(col, "not an amount");
  if (col.cls == TypeClass::Numeric) {
    // Rounding comes before the range check because it can add a digit: for DECIMAL(5,2), 999.996
    // becomes 1000.00, which no longer fits three whole digits and is refused. A scale of 4 or
    // more needs no rounding, as Currency itself keeps four decimals.
    if (col.scale < 4) *c = c->Rounded(col.scale);
    // Whole digits allowed: precision less scale.
    int whole = col.precision - col.scale;
    // Currency ends below 10 to the 15th, so with 15 or more whole digits no amount can be too
    // large. For DECIMAL(5,2) there are 3 whole digits and the limit is 1000, itself excluded.
    if (whole < 15) {
      double limit = std::pow(10.0, whole);
      if (std::fabs(c->ToDouble()) >= limit) RaiseValueRejected(col, "number out of range");
    }
    // Without decimals the value is handed on as a plain number instead of a currency.
    if (col.scale == 0 && col.precision > 0) return Variant(c->ToDouble());
  }
  return Variant(*c);
}

}  // namespace

Variant ConvertTextForColumn(std::string_view text, const ColumnInfo& col) {
  // Amounts and quantities come as texts, several a row: read where they lie.
  switch (col.cls) {
    case TypeClass::Double: {
      auto t = Trim(text);
      return DoubleForColumn(t.empty() ? std::nullopt : ParseDouble(t), col);
    }
    case TypeClass::Currency:
    case TypeClass::Numeric:
      return AmountForColumn(Currency::Parse(Trim(text)), col);
    default:
      return ConvertForColumn(Variant(text), col);
  }
}

namespace {

Variant TextForColumn(const Variant& v, const ColumnInfo& col) {
  const bool bounded = col.cls == TypeClass::Text && col.definedSize > 0;
  // A string that fits is returned as it is, without trimming. One that is too long is refused and
  // never cut, so no text is lost silently.
  if (const std::string* s = v.StringPtr()) {
    // Bytes bound the characters from above, so the count is only needed for long texts.
    if (bounded && s->size() > std::size_t(col.definedSize) && Utf8Length(*s) > std::size_t(col.definedSize))
      RaiseValueRejected(col, "text of " + IntToText(std::int64_t(Utf8Length(*s))) + " characters, " +
                                  IntToText(col.definedSize) + " allowed");
    return v;
  }
  // Numbers, booleans and dates are written out as text first, then measured by the same limit.
  std::string s = TextOf(v);
  if (bounded && Utf8Length(s) > std::size_t(col.definedSize)) RaiseValueRejected(col, "text too long");
  return Variant(std::move(s));
}

Variant IntegerForColumn(const Variant& v, const ColumnInfo& col) {
  std::optional<std::int64_t> i;
  // Integers, and texts that read as integers, are taken exactly and never pass through a double.
  // Only what is left over, such as "2.75" or a currency value, is rounded below.
  if (v.Type() == VarType::Int32 || v.Type() == VarType::Int16) i = v.ToLong();
  else if (v.Type() == VarType::Bool) i = v.ToBool() ? 1 : 0;
  else if (const std::string* s = v.StringPtr())
    i = ParseInt(Trim(*s));
  if (!i) {
    auto d = NumberOf(v);
    if (!d || !std::isfinite(*d)) RaiseValueRejected(col, "not a number");
    double r = std::nearbyint(*d);  // half to even in the default rounding mode
    // The range is tested on the double before the cast, because casting a double beyond 64 bits
    // to an integer is undefined in C++.
    if (r < double(col.minInt) || r > double(col.maxInt)) RaiseValueRejected(col, "number out of range");
    i = std::int64_t(r);
  }
  // This test is for the values that came in directly as integers, booleans or integer texts; they
  // skipped the one above.
  if (*i < col.minInt || *i > col.maxInt) RaiseValueRejected(col, "number out of range");
  // Results that fit 32 bits become an int and larger ones a double: 3000000000 comes back as a
  // double. That is exact, since the widest range SetFromFamily gives, BigInt's, ends at 2 to the
  // 53rd.
  if (*i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max())
    return Variant(int(*i));
  return Variant(double(*i));
}

// An amount of any value; none when it is no amount or out of Currency's range.
std::optional<Currency> AmountOf(const Variant& v) {
  if (v.Type() == VarType::Currency) return v.ToCurrency();
  // Texts go straight to Currency::Parse, so a decimal amount is not bent by a detour through
  // binary floating point.
  if (const std::string* s = v.StringPtr()) return Currency::Parse(Trim(*s));
  if (auto d = NumberOf(v)) {
    // FromDouble reports an amount it cannot hold by throwing. Catching it here turns that into
    // "no amount", so the caller raises the error that names the column.
    try {
      return Currency::FromDouble(*d);
    } catch (const ComponentError&) {
    }
  }
  return std::nullopt;
}

Variant DateForColumn(const Variant& v, const ColumnInfo& col) {
  auto d = DateOf(v);
  if (!d) RaiseValueRejected(col, "not a date");
  // These are the ends of the OLE date range: -657434 is 1 January 100 and 2958466 the day after
  // 31 December 9999. The upper end is excluded, so any time on that last day still passes.
  if (d->Value() < -657434.0 || d->Value() >= 2958466.0) RaiseValueRejected(col, "date out of range");
  return Variant(*d);
}

}  // namespace

Variant ConvertForColumn(const Variant& v, const ColumnInfo& col) {
  switch (v.Type()) {
    // This comes before the class is looked at, so a missing value becomes Null for every kind of
    // column. Whether the column accepts Null is not checked here.
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing:
      return Variant::Null();
    case VarType::Object:
    case VarType::Array:
      RaiseValueRejected(col, "an object or array is no column value");
    default:
      break;
  }
  switch (col.cls) {
    case TypeClass::Text:
    case TypeClass::LongText: return TextForColumn(v, col);
    case TypeClass::Boolean: {
      auto b = BoolOf(v);
      if (!b) RaiseValueRejected(col, "not a yes/no value");
      return Variant(*b);
    }
    case TypeClass::Integer: return IntegerForColumn(v, col);
    case TypeClass::Double: return DoubleForColumn(NumberOf(v), col);
    case TypeClass::Currency:
    case TypeClass::Numeric: return AmountForColumn(AmountOf(v), col);
    case TypeClass::Date: return DateForColumn(v, col);
    case TypeClass::Binary: return Variant(v.ToString());
  }
  return v;
}

namespace {

bool IsTextClass(TypeClass c) { return c == TypeClass::Text || c == TypeClass::LongText; }
bool IsNumberClass(TypeClass c) {
  return c == TypeClass::Integer || c == TypeClass::Double || c == TypeClass::Currency || c == TypeClass::Numeric;
}
// The decimals an exact number column keeps.
int DecimalsOf(const ColumnInfo& c) {
  // Integers give 0. Doubles would too, although they keep fractions, so ValuesChangedBy deals
  // with them before it relies on this number.
  return c.cls == TypeClass::Currency ? 4 : c.cls == TypeClass::Numeric ? c.scale : 0;
}
// The whole digits an exact number column keeps.
int WholeDigitsOf(const ColumnInfo& c) {
  if (c.cls == TypeClass::Currency) return 15;
  if (c.cls == TypeClass::Numeric) return c.precision - c.scale;
  // Counts the digits of the largest value, so a SMALLINT (32767) gives 5. That is coarser than
  // the real range, which is why two integer columns are compared by their limits instead.
  int digits = 1;
  for (std::int64_t m = c.maxInt; m >= 10; m /= 10) ++digits;
  return digits;
}

std::string Decimals(int n) { return IntToText(n) + (n == 1 ? " decimal" : " decimals"); }

}  // namespace

namespace {

// `have` is the column as it stands and `made` the type it is measured against. The result is a
// phrase whose subject is `have`, starting with a verb, or empty when the column keeps such values
// unchanged. The order of the tests matters: each one relies on the classes ruled out before it.
std::string ValuesChangedBy(const ColumnInfo& have, const ColumnInfo& made) {
  // Texts can hold anything, so every other class of `have` refuses some of them. For numeric
  // columns the phrase also names the decimals: a DECIMAL(10,2) "takes numbers of 2 decimals
  // only".
  if (IsTextClass(made.cls)) {
    if (IsTextClass(have.cls) && have.textsAsNumbers)
      return "turns a text that reads as a number into that number (0012 becomes 12)";
    if (IsTextClass(have.cls)) return {};
    if (have.cls == TypeClass::Date) return "takes dates only: a text that is none is refused";
    if (have.cls == TypeClass::Boolean) return "takes yes or no only: any other text is refused";
    if (have.cls == TypeClass::Integer)
      return "takes whole numbers only: a text that is none is refused, and 2.75 becomes 3";
    if (have.cls == TypeClass::Numeric || have.cls == TypeClass::Currency)
      return "takes numbers of " + Decimals(DecimalsOf(have)) +
             " only: a text that is none is refused, and one with more is rounded";
    return "takes numbers only: a text that is none is refused, and one that is loses its own form (0012 becomes 12)";
  }
  if (made.cls == TypeClass::Date) return have.cls == TypeClass::Date ? "" : "takes no dates";
  if (made.cls == TypeClass::Boolean) return have.cls == TypeClass::Boolean ? "" : "takes no yes or no";
  if (!IsNumberClass(made.cls)) return have.cls == made.cls ? "" : "takes other values";
  if (!IsNumberClass(have.cls)) return "takes no numbers";
  const bool amounts = made.cls == TypeClass::Currency || made.cls == TypeClass::Numeric;
  const std::string what = amounts ? "amounts" : "numbers";
  // A double column is taken to hold every kind of number. Only single precision loses digits:
  // around 1234567 its values lie 0.125 apart, hence the .875 in the example.
  if (have.cls == TypeClass::Double) {
    if (have.type == adSingle && made.type != adSingle)
      return "keeps about 7 digits of " + what + " (1234567.89 becomes 1234567.875)";
    return {};
  }
  // `have` keeps a fixed number of decimals from here on.
  if (made.cls == TypeClass::Double || DecimalsOf(have) < DecimalsOf(made)) {
    // Reached when `have` keeps fewer decimals than `made` can supply. A DECIMAL(10,2) against a
    // CURRENCY compares 2 with 4 and "rounds amounts to 2 decimals"; an INT against a DOUBLE
    // "rounds numbers to whole numbers".
    if (DecimalsOf(have) == 0) return "rounds " + what + " to whole numbers";
    return "rounds " + what + " to " + Decimals(DecimalsOf(have));
  }
  // A BIGINT column covers an INT, so nothing is reported; the other way round the INT column
  // "refuses numbers beyond 2147483647".
  if (have.cls == TypeClass::Integer && made.cls == TypeClass::Integer) {
    if (have.minInt <= made.minInt && have.maxInt >= made.maxInt) return {};
    return "refuses numbers beyond " + IntToText(have.maxInt);
  }
  // Compares digits once the decimals are known to suffice: an INT has 10 whole digits, so against
  // a DECIMAL(12,0) it "refuses amounts of more than 10 whole digits".
  if (WholeDigitsOf(have) < WholeDigitsOf(made))
    return "refuses " + what + " of more than " + IntToText(WholeDigitsOf(have)) + " whole digits";
  return {};
}

}  // namespace

TypeChange TypeChangeOf(const ColumnInfo& have, const ColumnInfo& made) {
  // A text column in place of another class keeps what is written but in another form, so the flag
  // is false and only the note is given. The flag is true when ValuesChangedBy finds values that
  // would be altered or refused.
  if (IsTextClass(have.cls) && !IsTextClass(made.cls)) {
    // SQLite stores a text that reads as a number as the number: alike.
    if (have.textsAsNumbers) return {};
    if (made.cls == TypeClass::Date) return {false, "keeps dates as texts"};
    if (made.cls == TypeClass::Boolean) return {false, "keeps yes or no as texts"};
    const bool amounts = made.cls == TypeClass::Currency || made.cls == TypeClass::Numeric;
    return {false, std::string("keeps ") + (amounts ? "amounts" : "numbers") + " as texts"};
  }
  std::string why = ValuesChangedBy(have, made);
  // Braced initialisers are evaluated left to right, so the flag is read before `why` is moved
  // from.
  return {!why.empty(), std::move(why)};
}

// Stricter than QuoteIdentifier: a name with quoting characters in it is refused here but can
// still be quoted there. The limit of 128 counts characters, not bytes.
bool IsValidIdentifier(std::string_view name) {
  if (name.empty() || Utf8Length(name) > 128) return false;
  if (IsAsciiSpace(name.front()) || IsAsciiSpace(name.back())) return false;
  // The byte is read as unsigned so that parts of UTF-8 characters, 0x80 and above, do not turn
  // negative and fall under the control character test.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
    switch (c) {
      case '"': case '`': case '[': case ']': case ';': case '\'':
        return false;
      default:
        break;
    }
  }
  return Utf8Valid(name);
}

namespace {
// Quoted between open and close, the closing character doubled inside.
std::string Quoted(std::string_view name, char open, char close) {
  // Doubling the closing character keeps a name from ending early: a]b in brackets becomes [a]]b].
  // An opening bracket inside needs no doubling.
  std::string out(1, open);
  for (char c : name) {
    out += c;
    if (c == close) out += c;
  }
  out += close;
  return out;
}
}  // namespace

std::string QuoteIdentifier(DatabaseKind kind, std::string_view name) {
  // The test for an empty name must stand first, because front() and back() need at least one
  // character.
  bool quotable = !name.empty() && Utf8Length(name) <= 128 && !IsAsciiSpace(name.front()) &&
                  !IsAsciiSpace(name.back()) && Utf8Valid(name);
  for (unsigned char c : name) quotable = quotable && c >= 0x20 && c != 0x7f;
  if (!quotable)
    Raise(err::kStatementFailed, "ADODB.Connection", "Invalid table or column name '" + Utf8Left(name, 64) + "'");
  // The default branch serves every kind written for SQLite. Its bracketed names have no way to
  // escape a closing bracket, so a]b is put in back quotes there, while SQL Server gets the
  // bracket doubled.
  switch (kind) {
    case DatabaseKind::MySQL: return Quoted(name, '`', '`');
    case DatabaseKind::Oracle: return Quoted(name, '"', '"');
    case DatabaseKind::SqlServer: return Quoted(name, '[', ']');
    // SQLite takes a double-quoted name that matches no column as a string
    // literal; a bracketed or back-quoted one is always a name.
    default: return name.find(']') == std::string_view::npos ? Quoted(name, '[', ']') : Quoted(name, '`', '`');
  }
}

namespace {

// Index of the first character after leading blanks and comments.
std::size_t SkipBlank(std::string_view s, std::size_t i) {
  // A comment that is never closed runs to the end, so the result can equal s.size(). Callers must
  // check that before they index; WordAt does so itself.
  while (i < s.size()) {
    if (IsAsciiSpace(s[i])) ++i;
    else if (s.compare(i, 2, "--") == 0) {
      auto nl = s.find('\n', i);
      i = nl == std::string_view::npos ? s.size() : nl + 1;
    } else if (s.compare(i, 2, "/*") == 0) {
      auto e = s.find("*/", i + 2);
      i = e == std::string_view::npos ? s.size() : e + 2;
    } else break;
  }
  return i;
}

// Matches without regard to case and only when the word ends there, so SELECT is not found in
// "SELECTED". The character before `i` is not looked at; FindFrom does that for itself.
bool WordAt(std::string_view s, std::size_t i, std::string_view word) {
  if (i + word.size() > s.size() || !IEquals(s.substr(i, word.size()), word)) return false;
  std::size_t e = i + word.size();
  return e == s.size() || !(IsAsciiAlpha(s[e]) || IsAsciiDigit(s[e]) || s[e] == '_');
}

// Reads one identifier (bare, [..], `..` or ".."), returns it unquoted.
std::string ReadIdent(std::string_view s, std::size_t& i) {
  // On success `i` moves past the identifier and its closing character. An unclosed quoted name
  // gives an empty string and leaves `i` where it was.
  if (i >= s.size()) return {};
  char open = s[i];
  char close = open == '[' ? ']' : (open == '`' || open == '"') ? open : 0;
  if (close) {
    std::string r;
    for (std::size_t k = i + 1; k < s.size(); ++k) {
      if (s[k] != close) {
        r += s[k];
      } else if (k + 1 < s.size() && s[k + 1] == close) {
        r += close;  // a doubled closing character is one of the name
        ++k;
      } else {
        i = k + 1;
        return r;
      }
    }
    return {};
  }
  // Bytes from 0x80 up count as letters, so names with accents or other scripts need no quotes.
  // Any other character, such as the bracket of a subquery, gives an empty name.
  std::size_t st = i;
  while (i < s.size() && (IsAsciiAlpha(s[i]) || IsAsciiDigit(s[i]) || s[i] == '_' || s[i] == '$' ||
                          static_cast<unsigned char>(s[i]) >= 0x80))
    ++i;
  return std::string(s.substr(st, i - st));
}

// Position of the keyword FROM at nesting level 0 outside literals, or npos.
std::size_t FindFrom(std::string_view s, std::size_t i) {
  // In "SELECT (SELECT a FROM b) FROM c" the first FROM lies at depth 1 and is passed over, so the
  // second is returned. The test of the character before it keeps the end of a name like
  // valid_from from matching.
  int depth = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      char close = c == '[' ? ']' : c;
      auto e = s.find(close, i + 1);
      // A doubled closing character stays inside the literal or name.
      while (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == close) e = s.find(close, e + 2);
      // Past an unclosed literal or name no keyword can be told from text, so the search gives up.
      if (e == std::string_view::npos) return std::string_view::npos;
      i = e + 1;
      continue;
    }
    if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (depth == 0 && (i == 0 || !(IsAsciiAlpha(s[i - 1]) || s[i - 1] == '_')) && WordAt(s, i, "FROM"))
      return i;
    ++i;
  }
  return std::string_view::npos;
}

}  // namespace

// Rewrites two Access forms and returns any other statement unchanged: "DELETE * FROM t" becomes
// "DELETE FROM t", and "SELECT TOP 5 a FROM t;" becomes "SELECT a FROM t LIMIT 5". Comments before
// the first keyword are kept.
std::string AccessSqlToSqlite(std::string_view sql) {
  std::size_t i = SkipBlank(sql, 0);
  if (WordAt(sql, i, "DELETE")) {
    std::size_t j = SkipBlank(sql, i + 6);
    if (j < sql.size() && sql[j] == '*') {
      std::size_t k = SkipBlank(sql, j + 1);
      if (WordAt(sql, k, "FROM"))
        return std::string(sql.substr(0, i + 6)) + " " + std::string(sql.substr(k));
    }
    return std::string(sql);
  }
  if (WordAt(sql, i, "SELECT")) {
    std::size_t j = SkipBlank(sql, i + 6);
    if (WordAt(sql, j, "TOP")) {
      std::size_t k = SkipBlank(sql, j + 3);
      std::size_t n = k;
      while (n < sql.size() && IsAsciiDigit(sql[n])) ++n;
      // Without digits after it, TOP may be a column name, as in "SELECT top FROM t", so the
      // statement is left alone.
      if (n > k) {
        std::string count(sql.substr(k, n - k));
        // Closing semicolons are taken off because LIMIT is added at the end and must still belong
        // to the statement.
        std::string rest(Trim(sql.substr(n)));
        while (!rest.empty() && rest.back() == ';') rest.pop_back();
        return std::string(sql.substr(0, i + 6)) + " " + rest + " LIMIT " + count;
      }
    }
  }
  return std::string(sql);
}

// Finds the one table a simple SELECT reads from. `table` and `fromPos` are filled in last, so a
// table name in the result means every check was passed; each early return leaves it empty.
SelectShape ParseSelect(std::string_view sql) {
  SelectShape shape;
  std::size_t i = SkipBlank(sql, 0);
  if (!WordAt(sql, i, "SELECT")) return shape;
  std::size_t from = FindFrom(sql, i + 6);
  if (from == std::string_view::npos) return shape;
  std::string_view list = sql.substr(i + 6, from - i - 6);
  // Any bracket in the list, be it a function or a subquery, makes it not plain, and so does
  // DISTINCT.
  shape.plainList = list.find('(') == std::string_view::npos && IFind(list, "DISTINCT") == std::string_view::npos;
  std::size_t t = SkipBlank(sql, from + 4);
  std::string name = ReadIdent(sql, t);
  if (name.empty()) return shape;
  // schema.table is not ours to write into.
  if (t < sql.size() && sql[t] == '.') return shape;
  std::size_t after = SkipBlank(sql, t);
  // Only these may follow the table name. An alias, a comma or a JOIN fails the test, so "FROM a,
  // b" names no table.
  bool ok = after >= sql.size() || sql[after] == ';' || WordAt(sql, after, "WHERE") || WordAt(sql, after, "ORDER") ||
            WordAt(sql, after, "LIMIT");
  if (!ok) return shape;
  // Catches a grouping that follows a WHERE, as in "WHERE x = 1 GROUP BY y"; one straight after
  // the table name has already failed the test above.
  if (IFind(sql.substr(after), "GROUP BY") != std::string_view::npos) shape.plainList = false;
  shape.table = std::move(name);
  shape.fromPos = from;
  return shape;
}

}  // namespace platform::ado
