/*
 * Puts the modAccess functions behind the DatabaseWriter interface: a Writer without fields passes
 * each call on to the free function of the same name. What a load has to remember, such as names
 * cut by a rename, stays on the modAccess side. RegisterDbWriterClasses has to run before code
 * that needs the installed writer or creates the two classes by name.
 */
#include "Pavimo60/dbwriter/RegisterDbWriter.h"

#include "Pavimo60/dbwriter/DeletedItems.h"
#include "Pavimo60/dbwriter/WriterState.h"
#include "Pavimo60/dbwriter/modAccess.h"
#include "Pavimo60/session/DBInterface.h"
#include "platform/runtime/ClassFactory.h"

namespace Pavimo60 {

namespace modAccess {
std::string CleanText(std::string text) { return detail::CleanText(std::move(text)); }
}  // namespace modAccess

namespace {

class Writer : public DatabaseWriter {
 public:
  void GenMakeDBRecs(pugi::xml_node response, const std::string& databasePath, const std::string& tableName,
                     platform::OleDate& startDate) override {
    // Local copies keep the caller's const strings out of the callee's reach, while startDate goes
    // through by reference, so a change to it reaches the caller.
    std::string path = databasePath, table = tableName;
    modAccess::GenMakeDBRecs(response, path, table, startDate);
  }
  void Write(pugi::xml_node response, const std::string& tableName, platform::OleDate& startDate,
             const WriterCall& call) override {
    modAccess::Write(response, tableName, startDate, call);
  }
  std::shared_ptr<platform::ado::Connection> ConnectionFor(const std::string& databasePath) override {
    return modAccess::ConnectionFor(databasePath);
  }
  void InitDynamicRefresh() override { modAccess::InitDynamicRefresh(); }
  void ProcessDynamicRefresh() override { modAccess::ProcessDynamicRefresh(); }
  void BeginTableLoad(const std::shared_ptr<platform::ado::Connection>& connection,
                      const std::string& tableName) override {
    modAccess::BeginTableLoad(connection, tableName);
  }
  void EndTableLoad(bool completed) override { modAccess::EndTableLoad(completed); }
  bool LastTableWasEmpty() const override { return modAccess::LastTableWasEmpty(); }
  std::vector<std::pair<std::string, std::string>> PassFailures() const override {
    return modAccess::PassFailures();
  }
  // An empty result means no cut name is left to read again; otherwise the text says why the
  // reading failed. It has to come before EndLoadForRenames, which drops the list of cut names.
  std::string ReadCutNamesAgain() override { return modAccess::ReadCutNamesAgain(); }
  std::vector<std::string> TakeColumnNotes() override { return modAccess::TakeColumnNotes(); }
};

}  // namespace

void RegisterDbWriterClasses(platform::ClassFactory& factory) {
  InstallDatabaseWriter(std::make_shared<Writer>());
  factory.Register("Pavimo60.DeletedItems", [] { return std::shared_ptr<platform::Object>(DeletedItems::Create()); });
  factory.Register("Pavimo60.DeletedItem", [] { return std::shared_ptr<platform::Object>(DeletedItem::Create()); });
}

}  // namespace Pavimo60
