#pragma once
// Memorized reports: report requests saved under names a user chose, kept in
// one file shared by every user of the machine. The report picker keeps one
// list per thread (gMemorizedReports); the main program's command line and
// the task engine make their own, the engine by the class name
// "Fennick6.Memorizedreports" with LoadDefinitions, Item and XML called by name.
//
// The file is UTF-8. A file another writer left in Windows-1252 (any byte
// sequence that is not UTF-8) is read as such, so every name reads back as
// written. A file that exists but cannot be read is never saved over: the
// list it gave is empty, and saving it would wipe the user's reports.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <pugixml.hpp>

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/KeyedCollection.h"
#include "platform/runtime/Variant.h"

namespace platform {
class ClassFactory;
}

namespace Fennick6 {

// The file's name, for the shared store and a user's own alike.
inline constexpr const char* kMemorizedReportsFile = "MemorizedReports.xml";
// The shared store: the Kelvaro folder of the common application-data folder.
std::string SharedMemorizedReportsPath();

class MemorizedReport : public platform::Dispatchable {
 public:
  std::string Name;
  // The request text (Report.SaveToXml), one element without declaration.
  std::string XML;
  // The catalogue report's display name; set by the picker, never stored.
  std::string BaseReportName;
  void FromDom(pugi::xml_node obj);
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;
};

class MemorizedReports : public platform::Dispatchable {
 public:
  static std::shared_ptr<MemorizedReports> Create();
  std::int32_t Count() const { return std::int32_t(items_.Count()); }
  // By name without regard to case (5 when absent) or by 1-based position (9).
  std::shared_ptr<MemorizedReport> Item(const platform::Variant& vntIndexKey) const;
  // A name already present (in any case) raises 457 and adds nothing.
  std::shared_ptr<MemorizedReport> Add(const std::string& Name, const std::string& XML);
  // The first entry of exactly that name; none is no error.
  void Remove(const std::string& Name);
  // Replaces the entries with those of the file; a missing, unreadable or
  // malformed file gives an empty list. Two names that differ only in case
  // stop the load with 457, the entries before them kept.
  void LoadDefinitions(const std::string& sPath);
  // Writes the entries through a temporary file that replaces the old one.
  // Refused (75) for a file whose last load here failed.
  void SaveDefinitions(const std::string& sPath);

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  platform::Variant Invoke(std::string_view member, const platform::DispatchArgs& args) override;

 private:
  platform::KeyedCollection<std::shared_ptr<MemorizedReport>> items_;
  std::set<std::string> unreadable_;  // files whose load failed
};

// The library's list of the calling thread, made on first use.
const std::shared_ptr<MemorizedReports>& gMemorizedReports();

class Globals : public platform::Object {
 public:
  const std::shared_ptr<MemorizedReports>& Memorizedreports() const { return gMemorizedReports(); }
};

// Registers "Fennick6.Memorizedreports" and the creatable classes of the
// templates and descriptors ("Fennick6.qbForms", "Fennick6.FormFields",
// "Fennick6.PropertyDescriptors", "Fennick6.uxCollection").
void RegisterCoreClasses(platform::ClassFactory& factory);

}  // namespace Fennick6
