// A task engine extension as a user would write one: it counts the rows of
// the tables its task's Parameters name and writes one line per table to the
// task's log (Logs/<task name>.Log beside CvConfig.xml), so a run shows at a
// glance what the sync database holds.
//
//   <Parameters><Table>customer</Table><Table>invoice</Table></Parameters>
//
// Built as a loadable library; the host loads it from the "extensions"
// folder beside its program (see the README).
#include <pugixml.hpp>

#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/CvTaskInterface.h"
#include "platform/ado/Ado.h"
#include "platform/xml/Xml.h"

namespace {

class RowCount : public Corvalt::CvTaskInterface {
 public:
  std::int32_t Run(Corvalt::CvRunTime& run, std::string& config, bool&, std::string& status) override {
    pugi::xml_document doc;
    if (!platform::xml::Parse(doc, config).ok || !doc.child("Parameters")) {
      status = "The task's Parameters name no tables: <Parameters><Table>customer</Table></Parameters>";
      return 1;
    }
    auto db = platform::ado::Connection::Create();
    db->Open(run.DBConnectionString());
    for (auto t : doc.child("Parameters").children("Table")) {
      const std::string table = t.text().get();
      bool cancel = false;
      std::string message = "Counting " + table;
      run.RaiseStatusEvent(message, 0, 0, cancel);
      if (cancel) break;
      auto rs = platform::ado::Recordset::Create();
      rs->Open("SELECT COUNT(*) FROM " + platform::ado::QuoteIdentifier(db->Kind(), table), db);
      run.LogEntry(Corvalt::cvLogEntryInfo, 0, table + ": " + rs->Fields().Item(0L).Value().ToString() + " rows");
    }
    db->Close();
    return 0;
  }
};

}  // namespace

extern "C" void CorvaltRegisterExtensions(Corvalt::ExtensionRegistry& registry) {
  registry.Register("Kelvaro.RowCount", [] { return std::make_shared<RowCount>(); });
}
