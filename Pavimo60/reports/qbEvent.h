#pragma once
// qbEvent: reads the notification QuickBooks delivers to a subscriber (a
// data event, a company-file event or a picked menu extension) into
// properties. The event is found by position, as QuickBooks writes it: the
// declaration, the document type, then the QBXML root; the events message;
// the event with the company file, the host information and its details.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/runtime/OleDate.h"
#include "platform/runtime/Variant.h"

namespace pugi {
class xml_document;
}

namespace Pavimo60 {

enum qbEventTypes : std::int32_t { qbEventData = 1, qbEventUI = 2, qbEventUIExtension = 3 };
enum qbListEventOperations : std::int32_t { qbListEventAdd = 1, qbListEventModify = 2, qbListEventDelete = 3, qbListEventMerge = 4 };
enum qbTxnEventOperations : std::int32_t { qbTxnEventAdd = 1, qbTxnEventModify = 2, qbTxnEventDelete = 3 };

class qbEvent : public virtual platform::Object {
 public:
  static std::shared_ptr<qbEvent> Create();
  ~qbEvent() override;

  std::int32_t EventType = 0;  // qbEventTypes
  std::string CompanyPath;
  std::string ProductName;
  std::string MajorVersion;
  std::string MinorVersion;
  bool CompanyfileOpened = false;
  bool AutomaticLogin = false;
  bool NewCompany = false;
  platform::OleDate DataEventRecoveryTime;
  platform::OleDate LastRestoreTime;
  platform::OleDate LastCondenseTime;
  std::string ListID;
  std::string AfterMergeListID;
  std::string TxnId;
  std::string RefNumber;
  std::int32_t qbListEventOp = 0;  // qbListEventOperations
  std::int32_t qbTxnEventOp = 0;   // qbTxnEventOperations
  std::string EventTag;

  // Reads one notification. The text is not checked: a node missing where
  // the steps take one by position raises 91, a Boolean that does not read
  // raises 13; what was set before stays set.
  void ParseXML(const std::string& EventXML);

 private:
  qbEvent();
  std::unique_ptr<pugi::xml_document> doc_;
};

}  // namespace Pavimo60
