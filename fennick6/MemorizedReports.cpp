/*
 * Keeps a list of memorized reports in memory and moves it to and from an XML file.
 * LoadDefinitions replaces the list with the file's reports and notes in unreadable_ a path it
 * could not read; SaveDefinitions refuses such a path, so that a failed load is not followed by
 * overwriting the stored reports. Invoke gives access by member name, for the list through a
 * dispatch table. gMemorizedReports holds one list per thread, and RegisterCoreClasses lets a
 * class factory create the list and other classes of the library by name.
 */
#include "fennick6/MemorizedReports.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Pavimo60/session/PavimoGlobals.h"
#include "fennick6/ClassDescriptor.h"
#include "fennick6/Keyed.h"
#include "fennick6/PropertyDescriptor.h"
#include "fennick6/qbForms.h"
#include "fennick6/uxGlobals.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/ThreadContext.h"
#include "platform/shell/Folders.h"
#include "platform/xml/Xml.h"

namespace Fennick6 {

namespace fs = std::filesystem;

namespace {

// Goes through the name once, character by character, so the ampersand of an escape just written
// is not escaped again. Quotes stay as they are, because the name is written between tags and not
// in an attribute.
std::string EscapeName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Different spellings of one path must give the same entry in unreadable_, hence the canonical
// form, which also works for a file that does not exist yet. If it cannot be formed, the path as
// given serves.
std::string Key(const std::string& path) {
  std::error_code ec;
  auto p = fs::weakly_canonical(platform::shell::NativePath(path), ec);
  return ec ? path : p.string();
}

const platform::DispatchTable<MemorizedReports>& ListTable() {
  static const auto t = [] {
    platform::DispatchTable<MemorizedReports> d;
    d.Add("Count", [](MemorizedReports& m, const platform::DispatchArgs&) { return platform::Variant(m.Count()); });
    d.Add("Item", [](MemorizedReports& m, const platform::DispatchArgs& a) {
      return platform::Variant(std::shared_ptr<platform::Object>(m.Item(a.Get(0, "vntIndexKey"))));
    });
    d.Add("Add", [](MemorizedReports& m, const platform::DispatchArgs& a) {
      return platform::Variant(
          std::shared_ptr<platform::Object>(m.Add(a.Get(0, "Name").ToString(), a.Get(1, "XML").ToString())));
    });
    d.Add("Remove", [](MemorizedReports& m, const platform::DispatchArgs& a) {
      m.Remove(a.Get(0, "Name").ToString());
      return platform::Variant();
    });
    d.Add("LoadDefinitions", [](MemorizedReports& m, const platform::DispatchArgs& a) {
      m.LoadDefinitions(a.Get(0, "sPath").ToString());
      return platform::Variant();
    });
    d.Add("SaveDefinitions", [](MemorizedReports& m, const platform::DispatchArgs& a) {
      m.SaveDefinitions(a.Get(0, "sPath").ToString());
      return platform::Variant();
    });
    return d;
  }();
  return t;
}

struct ThreadList {
  std::shared_ptr<MemorizedReports> list;
};

}  // namespace

std::string SharedMemorizedReportsPath() {
  return Pavimo60::PavimoGlobals::GetDataPath().ToString() + "/Kelvaro/" + kMemorizedReportsFile;
}

void MemorizedReport::FromDom(pugi::xml_node obj) {
  for (auto c : obj.children()) {
    std::string_view n = c.name();
    // SaveDefinitions puts line breaks around the name, and Trim takes them off again.
    if (n == "ReportName") Name = std::string(platform::Trim(platform::xml::Text(c)));
    else if (n == "XML" && c.first_child()) XML = platform::xml::OuterXml(c.first_child());
  }
}

platform::Variant MemorizedReport::Invoke(std::string_view member, const platform::DispatchArgs&) {
  if (platform::IEquals(member, "XML")) return platform::Variant(XML);
  if (platform::IEquals(member, "Name")) return platform::Variant(Name);
  if (platform::IEquals(member, "BaseReportName")) return platform::Variant(BaseReportName);
  platform::vb::RaiseVb(platform::vb::kObjectDoesntSupport, std::string(member));
}

std::shared_ptr<MemorizedReports> MemorizedReports::Create() {
  Globals();  // the library's start-up on this thread
  return std::make_shared<MemorizedReports>();
}

std::shared_ptr<MemorizedReport> MemorizedReports::Item(const platform::Variant& vntIndexKey) const {
  return ItemByIndexKey(items_, vntIndexKey);
}

std::shared_ptr<MemorizedReport> MemorizedReports::Add(const std::string& Name, const std::string& XML) {
  auto m = std::make_shared<MemorizedReport>();
  m->Name = Name;
  m->XML = XML;
  items_.Add(m, Name);
  return m;
}

// Compares names with letter case. The position counts from 1, as the collection's positions do,
// and the return right after the removal keeps the loop from going on over changed entries. A name
// that is not found is passed over silently.
void MemorizedReports::Remove(const std::string& Name) {
  std::size_t pos = 0;
  for (const auto& e : items_.Entries()) {
    ++pos;
    if (e.value->Name == Name) {
      items_.Remove(pos);
      return;
    }
  }
}

void MemorizedReports::LoadDefinitions(const std::string& sPath) {
  // Emptied before any test, so a missing or unreadable file leaves an empty list, not the
  // previous one.
  items_.Clear();
  const std::string key = Key(sPath);
  // Each load judges the path anew; once the file has been repaired, a reload makes saving
  // possible again.
  unreadable_.erase(key);
  const auto native = platform::shell::NativePath(sPath);
  std::error_code ec;
  if (!fs::exists(native, ec)) return;
  std::ifstream in(native, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    unreadable_.insert(key);
    return;
  }
  // No bytes from a file whose size is not zero is a failed read. An error from file_size counts
  // too, as it returns the largest value and not 0.
  if (!in.is_open() || (bytes.empty() && fs::file_size(native, ec) != 0)) {
    unreadable_.insert(key);
    return;
  }
  // Bytes that are not valid UTF-8 are taken as Windows code page 1252.
  std::string text = platform::Utf8Valid(bytes) ? std::move(bytes) : platform::Cp1252ToUtf8(bytes);
  pugi::xml_document doc;
  if (!platform::xml::Parse(doc, text).ok) {
    unreadable_.insert(key);
    return;
  }
  auto root = doc.first_child();
  if (!root) return;
  if (root.type() != pugi::node_element) {
    // A declaration or a comment first: nothing is read, and the file, which
    // may hold reports, is not saved over.
    unreadable_.insert(key);
    return;
  }
  for (auto c : root.children()) {
    if (c.type() != pugi::node_element) continue;
    auto m = std::make_shared<MemorizedReport>();
    m->FromDom(c);
    items_.Add(m, m->Name);
  }
}

void MemorizedReports::SaveDefinitions(const std::string& sPath) {
  if (unreadable_.count(Key(sPath)))
    platform::Raise(platform::vb::kPathFileAccessError, "Fennick6",
                    "The memorized reports in " + sPath +
                        " could not be read, so they are not overwritten. Repair or remove the file and try again.");
  std::string text = "<MemorizedReports>\r\n";
  for (const auto& m : items_) {
    // The name is escaped but the report goes in as it is, being markup already. It must be well
    // formed, or the next load cannot parse the file and then blocks saving.
    text += "<Report>\r\n<ReportName>\r\n" + EscapeName(m->Name) + "\r\n</ReportName>\r\n<XML>\r\n" + m->XML +
            "\r\n</XML>\r\n</Report>\r\n";
  }
  text += "</MemorizedReports>\r\n";
  const auto native = platform::shell::NativePath(sPath);
  // Written beside the target first, so a failure part-way leaves the old file whole, and the
  // rename stays within one folder.
  auto temp = native;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) platform::Raise(platform::vb::kPathNotFound, "Fennick6", "Path not found: " + sPath);
    out.write(text.data(), std::streamsize(text.size()));
    // Closing flushes the buffer, so a full disk may show only now; the test of the stream must
    // come after it.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(temp, ec);
      platform::Raise(platform::vb::kPathFileAccessError, "Fennick6", "The memorized reports could not be written to " + sPath);
    }
  }
  std::error_code ec;
  fs::rename(temp, native, ec);
  if (ec) {
    fs::remove(temp, ec);
    platform::Raise(platform::vb::kPermissionDenied, "Fennick6", "The memorized reports could not replace " + sPath);
  }
}

platform::Variant MemorizedReports::Invoke(std::string_view member, const platform::DispatchArgs& args) {
  return ListTable().Invoke(*this, member, args);
}

const std::shared_ptr<MemorizedReports>& gMemorizedReports() {
  auto& t = platform::ThreadContext::Current().Get<ThreadList>(platform::EndOrder::Default);
  // Made on a thread's first use; the returned reference points into the thread's own slot.
  if (!t.list) t.list = MemorizedReports::Create();
  return t.list;
}

void RegisterCoreClasses(platform::ClassFactory& factory) {
  // Create runs the library's start-up itself, so this entry needs no Globals() call of its own.
  factory.Register("Fennick6.Memorizedreports",
                   [] { return std::shared_ptr<platform::Object>(MemorizedReports::Create()); });
  // The creatable classes of the templates and descriptors; each runs the
  // library's start-up on the thread first.
  factory.Register("Fennick6.PropertyDescriptors", [] {
    Globals();
    return std::shared_ptr<platform::Object>(PropertyDescriptors::Create());
  });
  factory.Register("Fennick6.FormFields", [] {
    Globals();
    return std::shared_ptr<platform::Object>(FormFields::Create());
  });
  factory.Register("Fennick6.qbForms", [] {
    Globals();
    return std::shared_ptr<platform::Object>(qbForms::Create());
  });
  factory.Register("Fennick6.uxCollection", [] {
    Globals();
    return std::shared_ptr<platform::Object>(uxCollection::Create());
  });
}

}  // namespace Fennick6
