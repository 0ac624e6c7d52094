#pragma once
// One task of the engine's configuration and the configuration's tasks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Corvalt/CvCollection.h"
#include "Corvalt/CvField.h"
#include "platform/runtime/OleDate.h"

namespace pugi {
class xml_node;
}

namespace Corvalt {

class cvXMLBldr;

enum cvOperationEnum : std::int32_t {
  cvOperPopulate = 1,
  cvOperRefresh = 2,
  cvOperUpdateQB = 3,
  cvOperFullSync = 4,
  cvOperReport = 5,
  cvOperExtension = 6,
};
enum cvRepeatUnitsEnum : std::int32_t { cvRptNone = 0, cvRptDaily = 1, cvRptHours = 2, cvRptMins = 3 };

class CvTask : public virtual platform::Object {
 public:
  // A new task takes a new GUID text as its Handle.
  static std::shared_ptr<CvTask> Create();

  CV_FIELD(std::string, Name, {})
  CV_FIELD(std::string, QBFile, {})
  CV_FIELD(std::string, DatabaseName, {})
  CV_FIELD(std::int32_t, Operation, 0)
  CV_FIELD(std::string, ReportMemorizedName, {})
  CV_FIELD(std::string, ReportXML, {})
  CV_FIELD(std::string, ReportTable, {})
  CV_FIELD(bool, Disabled, false)
  CV_FIELD(std::string, Handle, {})
  CV_FIELD(std::string, Parameters, {})
  CV_FIELD(std::string, ExtensionName, {})
  CV_FIELD(platform::OleDate, StartTime, {})
  CV_FIELD(std::int32_t, RepeatUnits, 0)
  CV_FIELD(std::int32_t, RepeatInterval, 0)
 public:
  // Slot 0 stays empty; the names stand in slots 1 to TableCount. Set and
  // read as a whole list (copies).
  std::vector<std::string> Tables() const { return tables_; }
  void SetTables(std::vector<std::string> v) { tables_ = std::move(v); }
  std::int16_t TableCount() const { return std::int16_t(tables_.empty() ? 0 : tables_.size() - 1); }

 private:
  CvTask() = default;
  std::vector<std::string> tables_;
};

class CvTasks : public CvCollection<CvTask, &CvTask::Name, &CvTask::SetName> {
 public:
  static std::shared_ptr<CvTasks> Create() { return std::shared_ptr<CvTasks>(new CvTasks()); }
  // Appends one Task element per task; returns "".
  std::string ToXML(cvXMLBldr& oB) const;
  // One task per child node of `parent`; errors are raised (the tasks read
  // before stay).
  void FromDOM(pugi::xml_node parent);
  // Raises kCvConfigRefused naming the task when Parameters or ReportXML,
  // written into the file as they stand, would break it.
  void CheckWritable() const;

 private:
  CvTasks() = default;
};

}  // namespace Corvalt
