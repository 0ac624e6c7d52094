/*
 * Carries the user's choice of tables between an XML file and a list of tickable rows. Load builds
 * the rows from the global table names and only then applies the file, because a listed name can
 * tick only a row that exists. Ok goes the other way: it requires a tick, gathers the ticked names
 * and replaces the file. Text is UTF-8 in memory and code page 1252 on disk.
 */
#include "dunmere_rt/settings/RefreshTables.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dunmere_rt/common/AppGlobals.h"
#include "dunmere_rt/common/FileSafety.h"
#include "dunmere_rt/common/UiPort.h"
#include "dunmere_rt/settings/modRegistry.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/xml/Xml.h"

namespace dunmere_rt {

std::string RefreshTableFilePath() { return modRegistry::GetAppDataPath() + "/RefreshTable.xml"; }

std::string RefreshTableFileText(const std::vector<std::string>& names) {
  std::string t =
      "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
      "<!--Please do not delete this file -->\r\n"
      "<!--Tables selected for refresh -->\r\n"
      "<DUNRT>\r\n"
      "<Tables>\r\n";
  for (auto& n : names) t += "<TableName>" + n + "</TableName>\r\n";
  t += "</Tables>\r\n</DUNRT>\r\n";
  return platform::Utf8ToCp1252(t);
}

void WriteRefreshTableFile(const std::filesystem::path& file, const std::vector<std::string>& names) {
  WriteFileAtomically(file, RefreshTableFileText(names));
}

std::vector<std::string> ReadRefreshTableFile(const std::filesystem::path& file) {
  std::error_code ec;
  // With the error code the test does not throw: a path that cannot be queried reads as an empty
  // list, like a missing file.
  if (!std::filesystem::exists(file, ec)) return {};
  CheckOwnerOnly(file, "table list");
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text = platform::Cp1252ToUtf8(bytes);
  // Parsed as UTF-8 always: the bytes have been decoded from the code page already.
  pugi::xml_document doc;
  // Comments are kept as nodes, so one directly under the root fails the element check below;
  // those the writer puts above the root are its siblings and pass.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(),
                                             pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
                                             pugi::encoding_utf8);
  auto fail = [&](const std::string& reason) {
    platform::Raise(platform::vb::kInvalidProcedureCall, "Dunmere Real Time",
                    reason + " File Read: " + file.string());
  };
  if (!r) fail(r.description());
  pugi::xml_node root = doc.document_element();
  if (!root) fail("No root element.");
  std::vector<std::string> names;
  for (pugi::xml_node group : root.children()) {
    if (group.type() != pugi::node_element) fail("The root element holds a node that is not an element.");
    for (pugi::xml_node n : group.children()) names.push_back(platform::xml::Text(n));
  }
  return names;
}

std::string ScheduledRefreshName(const std::string& listed) {
  // "BillPaymentCheck" gives "BILLPAYMENT" from its first 11 characters, while "Bill" comes back
  // unchanged, case included.
  if (platform::ToUpper(platform::Utf8Left(listed, 11)) == "BILLPAYMENT") return "BILLPAYMENT";
  return listed;
}

void RefreshTableSelection::Load() {
  rows_.clear();
  for (auto& n : G().gTableNames) rows_.push_back({n, false});
  // Rows that compare equal keep their catalogue order, which decides the one TickTable reaches
  // first.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return platform::ILess()(a.name, b.name); });
  LoadRefreshTables();
}

bool RefreshTableSelection::AnyTableTicked() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.ticked; });
}

void RefreshTableSelection::TickTable(const std::string& upperName) {
  for (auto& r : rows_)
    if (platform::ToUpper(r.name) == upperName) {
      r.ticked = true;
      return;
    }
}

void RefreshTableSelection::ToggleRow(int row) {
  // Row 1 is rows_[0]; 0, negative numbers and numbers past the last row change nothing.
  if (row >= 1 && row <= int(rows_.size())) rows_[std::size_t(row - 1)].ticked = !rows_[std::size_t(row - 1)].ticked;
}

void RefreshTableSelection::LoadRefreshTables() {
  // Ticks are only added here, never cleared. A listed name without a row is passed over, so the
  // next save drops it from the file.
  for (auto& name : ReadRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath())))
    TickTable(platform::ToUpper(name));
}

void RefreshTableSelection::SaveRefreshTables() {
  std::vector<std::string> names;
  for (auto& r : rows_)
    if (r.ticked) names.push_back(r.name);
  try {
    WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), names);
  } catch (const platform::ComponentError& e) {
    Ui().MsgBox(e.Description, mb::kOkOnly);
  }
}

bool RefreshTableSelection::Ok() {
  // Returning before the save leaves the file's earlier list in place when nothing is ticked.
  if (!AnyTableTicked()) {
    Ui().MsgBox("Please select a select table from the list.", mb::kOkOnly | mb::kExclamation);
    return false;
  }
  SaveRefreshTables();
  return true;
}

}  // namespace dunmere_rt
