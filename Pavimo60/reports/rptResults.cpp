/*
 * Turns the elements of a report answer into column headers, cells and rows. Each reader goes
 * through attributes and child elements by name and passes over names it does not know; a member
 * whose attribute is missing keeps its earlier value. A row appends one column for every ColData
 * child and lets that column read itself. A numeric attribute that does not parse raises a type
 * mismatch out of the reader, and what was read before it stays in the object.
 */
#include "Pavimo60/reports/rptResults.h"

#include <cstring>

#include "Pavimo60/enums/EnumTypes.h"
#include "Pavimo60/enums/modQBObjLib.h"
#include "platform/runtime/Text.h"

namespace Pavimo60 {

namespace {

// A numeric attribute or element text; anything else is a type mismatch.
std::int32_t Number(const char* text) {
  auto v = platform::ParseInt(platform::Trim(text));
  if (!v) platform::vb::RaiseVb(platform::vb::kTypeMismatch);
  return std::int32_t(*v);
}

// Matches the whole name, case included. An unknown name gives back the old number: "PERCENTTYPE"
// gives 4, while "OTHER" on a header that holds 8 leaves 8.
std::int32_t VariantTypeOf(std::string_view t, std::int32_t old) {
  struct Map { const char* name; std::int32_t type; };
  static constexpr Map kTypes[] = {{"STRTYPE", 8},  {"DATETYPE", 7},    {"AMTTYPE", 6},
                                   {"INTTYPE", 3},  {"BOOLTYPE", 11},   {"QUANTYPE", 6},
                                   {"PERCENTTYPE", 4}, {"TIMEINTERVALTYPE", 4}, {"ENUMTYPE", 8}};
  for (const auto& m : kTypes)
    if (t == m.name) return m.type;
  return old;
}

}  // namespace

// A negative count is taken as 0, and assign drops the old texts, unlike the resize in
// FromColDesc.
void rptColumnHeader::SetTitleLines(std::int16_t n) { lines_.assign(std::size_t(std::max<std::int16_t>(0, n)), {}); }

std::string rptColumnHeader::TitleText(std::int32_t index) const {
  if (index < 1 || std::size_t(index) > lines_.size()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  return lines_[std::size_t(index) - 1];
}

void rptColumnHeader::SetTitleText(std::int32_t index, std::string text) {
  if (index < 1 || std::size_t(index) > lines_.size()) platform::vb::RaiseVb(platform::vb::kSubscriptOutOfRange);
  lines_[std::size_t(index) - 1] = std::move(text);
}

void rptColumnHeader::FromColDesc(pugi::xml_node colDesc) {
  for (auto a : colDesc.attributes()) {
    if (std::strcmp(a.name(), "colID") == 0) ID = Number(a.value());
    else if (std::strcmp(a.name(), "dataType") == 0) DataType = VariantTypeOf(a.value(), DataType);
  }
  TitleRow = 0;
  for (auto c : colDesc.children()) {
    if (c.type() != pugi::node_element) continue;
    if (std::strcmp(c.name(), "ColTitle") == 0) {
      for (auto a : c.attributes()) {
        if (std::strcmp(a.name(), "titleRow") == 0) {
          std::int32_t n = Number(a.value());
          // Resizing keeps the lines of earlier ColTitle elements, and the value attribute then
          // fills the last one, so titleRow has to come before value. Titles 1 "Jan" and 2
          // "Amount" leave the lines "Jan", "Amount" and Title "Amount". With titleRow 0 there is
          // no line and only Title is set.
          lines_.resize(std::size_t(std::max(0, n)));
        } else if (std::strcmp(a.name(), "value") == 0) {
          Title = a.value();
          if (!lines_.empty()) lines_.back() = Title;
        }
      }
    } else if (std::strcmp(c.name(), "ColType") == 0) {
      std::string_view t = c.text().get();
      // QuickBooks marks columns of its own that have no report field; they
      // are kept with Field 0, which a later request passes over.
      if (t.substr(0, 11) == "Unsupported") Field = 0;
      else Field = modQBObjLib::TextToEnum(t, voeReportField);
    }
  }
}

void rptColumn::FromColData(pugi::xml_node colData) {
  for (auto a : colData.attributes()) {
    if (std::strcmp(a.name(), "colID") == 0) ID = Number(a.value());
    else if (std::strcmp(a.name(), "value") == 0) Text = a.value();
    else if (std::strcmp(a.name(), "dataType") == 0) DataType = a.value();
  }
}

void rptRow::FromRowElement(pugi::xml_node row) {
  std::string_view n = row.name();
  RowType = n == "TextRow" ? 1 : n == "DataRow" ? 2 : n == "TotalRow" ? 3 : n == "SubtotalRow" ? 4 : 0;
  for (auto a : row.attributes()) {
    if (std::strcmp(a.name(), "rowNumber") == 0) RowNumber = Number(a.value());
    else if (std::strcmp(a.name(), "value") == 0) Text = a.value();
  }
  for (auto c : row.children()) {
    if (c.type() != pugi::node_element) continue;
    if (std::strcmp(c.name(), "ColData") == 0) {
      // Columns() makes the collection on first use, so a row without ColData has none and
      // HasCells stays false. Reading a second element into the same row appends to its cells.
      Columns().Add()->FromColData(c);
    } else if (std::strcmp(c.name(), "RowData") == 0) {
      for (auto a : c.attributes()) {
        if (std::strcmp(a.name(), "rowType") == 0) RowDataType = a.value();
        else if (std::strcmp(a.name(), "value") == 0) RowDataValue = a.value();
      }
    }
  }
}

}  // namespace Pavimo60
