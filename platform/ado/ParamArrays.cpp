/*
 * Turns queued rows, stored row after row, into column-wise buffers that a driver can send as one
 * parameter array. ArrayEnd decides how many rows fit in an array, MakeArray copies them into
 * typed columns, and AppendArray adds a later array to one not yet sent. BindArrayColumn then
 * points the driver at a column. Each column has a single kind for all its rows, and an indicator
 * per row tells a null or a text's length.
 */
#include "platform/ado/ParamArrays.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/ado/OdbcValues.h"

namespace platform::ado::odbc {

namespace {

constexpr std::size_t kStampTextWidth = 20;  // "yyyy-mm-dd hh:mm:ss" and its NUL

bool IsNullValue(const Variant& v) { return v.IsNull() || v.IsEmpty() || v.IsMissing(); }

// Also true for a column without rows.
bool AllNull(const ParamArray::Col& c) {
  return std::all_of(c.ind.begin(), c.ind.end(), [](SQLLEN i) { return i == SQL_NULL_DATA; });
}

// Counts the bytes the texts really have, not the padded width of their slots; the test for a
// positive indicator leaves out nulls, whose marker is negative.
std::size_t TextBytes(const ParamArray& a) {
  std::size_t n = 0;
  for (const auto& c : a.cols)
    if (ParamArray::InText(c.kind))
      for (SQLLEN i : c.ind) n += i > 0 ? std::size_t(i) : 0;
  return n;
}

// A column's values in a buffer of `width` bytes a value (the old width or more).
void Restride(ParamArray::Col& c, std::size_t rows, std::size_t width) {
  if (width == c.width) return;
  // Each value moves from j times the old width to j times the new one: going from 4 to 6 bytes,
  // the value of row 2 moves from offset 8 to 12. The added bytes are zero, so texts stay
  // NUL-terminated.
  std::vector<char> wider(rows * width, 0);
  for (std::size_t j = 0; j < rows; ++j)
    std::copy_n(c.text.begin() + long(j * c.width), c.width, wider.begin() + long(j * width));
  c.text.swap(wider);
  c.width = width;
}

// A column of `rows` nulls of the kind `like` has, ready to take its values.
ParamArray::Col NullsLike(const ParamArray::Col& like, std::size_t rows) {
  ParamArray::Col c;
  c.kind = like.kind;
  c.ind.assign(rows, SQL_NULL_DATA);
  switch (c.kind) {
    case ParamArray::Int: c.ints.resize(rows); break;
    case ParamArray::Dbl: c.dbls.resize(rows); break;
    case ParamArray::Stamp: c.stamps.resize(rows); break;
    // One byte a value is enough for nulls; AppendArray widens the slots through Restride when
    // real texts join them.
    default: c.text.assign(rows, 0); break;
  }
  return c;
}

}  // namespace

// Takes rows from `from` up to but not including `to`. Each column is gone through twice: first to
// find a kind that fits all its values, then to fill the buffer of that kind. The result holds
// copies, so the queued rows may go afterwards.
ParamArray MakeArray(const QueuedRows& queued, std::size_t from, std::size_t to, const ArrayForm& form) {
  ParamArray a;
  const std::size_t r = to - from, n = queued.width;
  a.rows = r;
  a.cols.resize(n);
  auto at = [&](std::size_t j, std::size_t k) { return (from + j) * n + k; };
  // Values of a text column that are not texts, as text: few, so kept apart.
  std::vector<std::pair<std::size_t, std::string>> spelled;
  for (std::size_t k = 0; k < n; ++k) {
    ParamArray::Col& c = a.cols[k];
    bool any = false, allInt = true, allDbl = true, allDate = true, allCur = true, anyText = false;
    for (std::size_t j = 0; j < r; ++j) {
      const std::size_t i = at(j, k);
      if (queued.isText[i]) {
        any = anyText = true;
        // The extra byte is for the closing NUL.
        c.width = std::max(c.width, queued.slices[i].size + 1);
        continue;
      }
      const Variant& v = queued.Value(i);
      if (IsNullValue(v)) continue;
      VarType t = v.Type();
      any = true;
      allInt &= t == VarType::Bool || t == VarType::Int16 || t == VarType::Int32;
      allDbl &= t == VarType::Single || t == VarType::Double;
      allDate &= t == VarType::Date;
      allCur &= t == VarType::Currency;
    }
    // A typed buffer needs every non-null value to be of one family; a mix falls back to text, so
    // an Int32 7 beside a Double 1.5 goes as two texts. A column of nulls alone is Text too, a
    // provisional choice that AppendArray changes when the other array has values.
    c.kind = !any || anyText ? ParamArray::Text
             : allInt        ? ParamArray::Int
             : allDbl        ? ParamArray::Dbl
             : allDate       ? ParamArray::Stamp
             : allCur        ? ParamArray::Decimal
                             : ParamArray::Text;
    // Every row starts as null, so the loops below can simply skip null values.
    c.ind.assign(r, SQL_NULL_DATA);
    if (c.kind == ParamArray::Text || c.kind == ParamArray::Decimal) {
      // The slot width must be known before the buffer is allocated, so values that are not texts
      // are spelled out first and copied in afterwards.
      spelled.clear();
      for (std::size_t j = 0; j < r; ++j) {
        const std::size_t i = at(j, k);
        if (queued.isText[i] || IsNullValue(queued.Value(i))) continue;
        const Variant& v = queued.Value(i);
        spelled.emplace_back(j, v.Type() == VarType::Currency ? v.ToCurrency().ToText() : v.ToString());
        c.width = std::max(c.width, spelled.back().second.size() + 1);
      }
      c.text.assign(r * c.width, 0);
      auto put = [&](std::size_t j, std::string_view t) {
        std::copy(t.begin(), t.end(), c.text.begin() + long(j * c.width));
        c.ind[j] = SQLLEN(t.size());
      };
      for (std::size_t j = 0; j < r; ++j)
        if (queued.isText[at(j, k)]) put(j, queued.Row(from + j).Text(k));
      for (const auto& [j, t] : spelled) put(j, t);
      continue;
    }
    if (c.kind == ParamArray::Stamp && form.stampsAsText) {
      // Each value passed the column's conversion, which keeps a date within
      // the years 100 to 9999: four digits of year, as the literal has.
      c.kind = ParamArray::StampText;
      c.width = kStampTextWidth;
      c.text.assign(r * c.width, 0);
      for (std::size_t j = 0; j < r; ++j) {
        const Variant& v = queued.Value(at(j, k));
        if (IsNullValue(v)) continue;
        DateTimeText(v.ToDate(), c.text.data() + j * c.width);
        // The indicator leaves out the NUL: 19 of the 20 bytes.
        c.ind[j] = SQLLEN(c.width - 1);
      }
      continue;
    }
    switch (c.kind) {
      case ParamArray::Int: c.ints.resize(r); break;
      case ParamArray::Dbl: c.dbls.resize(r); break;
      default: c.stamps.resize(r); break;
    }
    for (std::size_t j = 0; j < r; ++j) {
      const Variant& v = queued.Value(at(j, k));
      if (IsNullValue(v)) continue;
      // For these fixed-size types the indicator only has to say "not null"; the driver knows the
      // length from the C type.
      c.ind[j] = 0;
      switch (c.kind) {
        case ParamArray::Int: c.ints[j] = v.Type() == VarType::Bool ? (v.ToBool() ? 1 : 0) : v.ToLong(); break;
        case ParamArray::Dbl: c.dbls[j] = v.ToDouble(); break;
        default: c.stamps[j] = Timestamp(v.ToDate()); break;
      }
    }
  }
  return a;
}

// Returns the position after the last row that fits. The first row is taken whatever its size, so
// a caller that loops gets ahead even with a row over the limits; with `most` 0 the result is
// `from`.
std::size_t ArrayEnd(const QueuedRows& q, std::size_t from, std::size_t most, const ArrayLimits& limits) {
  std::size_t to = from, bytes = 0, longest = 0;
  while (to < q.count && to - from < most) {
    std::size_t rowBytes = 0;
    for (std::size_t k = 0; k < q.width; ++k) {
      const std::size_t len = q.slices[to * q.width + k].size;
      rowBytes += len;
      longest = std::max(longest, len);
    }
    // Slots are as wide as the longest text, so one long value makes every row costly: with texts
    // of 10 bytes and one of 1000, three rows count as 3000 bytes against limits.buffer, though
    // they hold only 1020.
    if (to > from && (bytes + rowBytes > limits.bytes || (to - from + 1) * longest > limits.buffer)) break;
    bytes += rowBytes;
    ++to;
  }
  return to;
}

// Adds the rows of `add` after those of `into`, or returns false with `into` untouched, since
// every check is done before the first change. The callers rely on this: after a refusal they send
// the rows in an array of their own.
bool AppendArray(ParamArray& into, const ParamArray& add, const ArrayLimits& limits) {
  const std::size_t rows = into.rows + add.rows;
  if (into.cols.size() != add.cols.size() || rows > limits.rows || TextBytes(into) + TextBytes(add) > limits.bytes)
    return false;
  std::vector<char> nullInto(into.cols.size()), nullAdd(add.cols.size());
  for (std::size_t k = 0; k < into.cols.size(); ++k) {
    const auto &a = into.cols[k], &b = add.cols[k];
    nullInto[k] = AllNull(a);
    nullAdd[k] = AllNull(b);
    // Differing kinds can be joined only if one side is all nulls, as nulls can take on the other
    // side's kind.
    if (a.kind != b.kind && !nullInto[k] && !nullAdd[k]) return false;
    const ParamArray::Col& kept = nullInto[k] ? b : a;
    if (ParamArray::InText(kept.kind) &&
        rows * std::max(a.width, b.width) > limits.buffer)
      return false;
  }
  for (std::size_t k = 0; k < into.cols.size(); ++k) {
    ParamArray::Col& a = into.cols[k];
    // For example, a first array without any value in this column is Text; when the next one
    // brings integers, its nulls become Int nulls.
    if (nullInto[k] && !nullAdd[k]) a = NullsLike(add.cols[k], into.rows);
    // The added column as it is, unless it is all nulls of another kind.
    ParamArray::Col nulls;
    const ParamArray::Col* b = &add.cols[k];
    // `nulls` is declared outside the condition because b points to it until the end of this pass.
    if (nullAdd[k] && a.kind != b->kind) b = &(nulls = NullsLike(a, add.rows));
    a.ind.insert(a.ind.end(), b->ind.begin(), b->ind.end());
    switch (a.kind) {
      case ParamArray::Int: a.ints.insert(a.ints.end(), b->ints.begin(), b->ints.end()); break;
      case ParamArray::Dbl: a.dbls.insert(a.dbls.end(), b->dbls.begin(), b->dbls.end()); break;
      case ParamArray::Stamp: a.stamps.insert(a.stamps.end(), b->stamps.begin(), b->stamps.end()); break;
      default: {
        // Both parts need one slot width. With 3 rows of width 4 and 2 added rows of width 6, the
        // old rows are spread to 6 bytes, the buffer grows to 30 and the added rows start at
        // offset 18.
        const std::size_t width = std::max(a.width, b->width);
        Restride(a, into.rows, width);
        a.text.resize((into.rows + add.rows) * width, 0);
        for (std::size_t j = 0; j < add.rows; ++j)
          std::copy_n(b->text.begin() + long(j * b->width), b->width,
                      a.text.begin() + long((into.rows + j) * width));
        break;
      }
    }
  }
  // Updated last, as the loop above needs the old row count for its offsets.
  into.rows = rows;
  return true;
}

// Binds column k from row `first` on. The driver keeps the addresses and reads them at execution,
// so the array must not be changed, moved from or destroyed before then. The casts only suit
// ODBC's signature: an input parameter is read, not written.
SQLRETURN BindArrayColumn(SQLHSTMT st, const ParamArray& a, std::size_t k, std::size_t first) {
  const ParamArray::Col& c = a.cols[k];
  // ODBC counts parameters from 1.
  SQLUSMALLINT pos = SQLUSMALLINT(k + 1);
  SQLLEN* ind = const_cast<SQLLEN*>(c.ind.data() + first);
  switch (c.kind) {
    case ParamArray::Int:
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              const_cast<SQLBIGINT*>(c.ints.data() + first), 0, ind);
    case ParamArray::Dbl:
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                              const_cast<double*>(c.dbls.data() + first), 0, ind);
    case ParamArray::Stamp:
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                              const_cast<SQL_TIMESTAMP_STRUCT*>(c.stamps.data() + first),
                              sizeof(SQL_TIMESTAMP_STRUCT), ind);
    // For character data the buffer length, here c.width, is also the step from one row's value to
    // the next.
    case ParamArray::Decimal:
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 19, 4,
                              const_cast<char*>(c.text.data() + first * c.width), SQLLEN(c.width), ind);
    case ParamArray::StampText:
      // As a text, which the server reads as the literal it is: bound as a
      // timestamp, the driver would make its struct of it again.
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, c.width - 1, 0,
                              const_cast<char*>(c.text.data() + first * c.width), SQLLEN(c.width), ind);
    default:
      // The width includes the NUL, so 4001 stands for a text of 4000 bytes, still a VARCHAR. A
      // column with only nulls or empty texts has width 1 and is declared with size 1 instead of
      // 0.
      return SQLBindParameter(st, pos, SQL_PARAM_INPUT, SQL_C_CHAR, c.width > 4001 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                              c.width - 1 ? c.width - 1 : 1, 0, const_cast<char*>(c.text.data() + first * c.width),
                              SQLLEN(c.width), ind);
  }
}

}  // namespace platform::ado::odbc
