#pragma once
// When each task last ran, how, and when it is due next, kept in CvStatus.xml
// beside the configuration, so recording a run never rewrites the
// configuration. Update runs a whole read, change and save under the file's
// lock, so two recorders never lose each other's change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Corvalt/CvCollection.h"
#include "Corvalt/CvField.h"
#include "platform/runtime/OleDate.h"

namespace pugi {
class xml_node;
}

namespace Corvalt {

class cvXMLBldr;

class CvTaskStatus : public virtual platform::Object {
 public:
  static std::shared_ptr<CvTaskStatus> Create() { return std::shared_ptr<CvTaskStatus>(new CvTaskStatus()); }
  CV_FIELD(std::string, Name, {})
  CV_FIELD(platform::OleDate, LastRunTime, {})
  CV_FIELD(std::string, LastRunStatus, {})
  CV_FIELD(platform::OleDate, NextRunTime, {})
 private:
  CvTaskStatus() = default;
};

class CvTaskStatuses : public CvCollection<CvTaskStatus, &CvTaskStatus::Name, &CvTaskStatus::SetName> {
 public:
  static std::shared_ptr<CvTaskStatuses> Create();
  // An unknown key or a position out of range gives none.
  std::shared_ptr<CvTaskStatus> Item(std::size_t position) const;
  std::shared_ptr<CvTaskStatus> Item(std::string_view key) const;
  std::string ToXML(cvXMLBldr& oB) const;
  // Adds one status per child node of `parent`; raises at the first error
  // (the statuses read before stay).
  void FromDOM(pugi::xml_node parent);
  // Replaces the content from the status file. Always 0: a missing or locked
  // file leaves the collection as it was, one that does not parse empties it,
  // an error part-way keeps what was read before it.
  std::int32_t Load();
  // Writes the whole collection over the status file; returns 0, raises the
  // file's errors (70 when it stays in use).
  std::int32_t Save();
  // Under the status file's lock: the file's statuses, the change, the save.
  // A file that cannot be opened raises, and nothing is saved. One that was
  // read but holds what cannot be read is kept as "CvStatus.xml.bad" and
  // written anew, whole, from the statuses read before the fault and the
  // change; the result then tells so (it is empty otherwise).
  std::string Update(const std::function<void(CvTaskStatuses&)>& change);

 private:
  CvTaskStatuses() = default;
  struct Reading {
    std::int32_t error = 0;  // 0, or the number of the error that stopped it
    std::string why;
    bool opened = true;  // false: the file could not be read at all
  };
  Reading LoadLocked();
  std::string BuildText() const;
};

}  // namespace Corvalt
