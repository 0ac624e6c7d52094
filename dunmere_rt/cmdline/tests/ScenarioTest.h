#pragma once
// The end-to-end scenario tests' fixture. A scenario's records are made in
// the company file on the fixture's clock, long before the program's first
// run, so that a refresh brings back only what the scenario changes later;
// then the built program runs on the real clock against a sync database of
// one kind that its own /CREATEDATABASE made. A test names its kind and its
// scenario and states the scenario's checks once for every kind:
//
//   class RenameTest : public ScenarioTest<AccessProgramTest, RenameScenario> {};
//   class RenameServer : public ScenarioTest<ServerProgramTest, RenameScenario> {
//     RenameServer() : ScenarioTest("kelvaro_renames_") {}
//   };
//
// AccessProgramTest is an SQLite file of the test's folder,
// ServerProgramTest (server/ServerProgramTest.h) a database of the test's
// own on the live MariaDB.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dunmere_rt/cmdline/tests/RunProgram.h"
#include "dunmere_rt/cmdline/tests/TableRows.h"
#include "dunmere_rt/operations/tests/OperationsFixture.h"
#include "dunmere_rt/settings/RefreshTables.h"
#include "platform/ado/Ado.h"
#include "platform/runtime/Clock.h"
#include "platform/shell/Folders.h"

namespace dunmere_rt::testing {

// The sync database of the program's runs, of either kind, as a scenario
// sees it.
class ProgramDatabase {
 public:
  // The program's arguments for `command` (/CREATEDATABASE, /GETALL,
  // /REFRESHDATABASE) over the whole database.
  virtual std::vector<std::string> Args(const std::string& command) const = 0;
  // A populate of one table over its rows, or a refresh of it.
  virtual std::vector<std::string> TableArgs(bool refresh, const std::string& table) const = 0;
  // A connection of the test's own to the database.
  virtual std::shared_ptr<platform::ado::Connection> Open() const = 0;

 protected:
  ~ProgramDatabase() = default;
};

// A list record of the company file by its full name (its name where it has
// none), and a Mod request of it carrying `change` with its current
// EditSequence: what another user's edit in QuickBooks sends.
inline std::string CompanyListId(const std::string& company, const std::string& type, const std::string& fullName) {
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, type));
  for (auto r : platform::xml::ChildElements(d.document_element().first_child().first_child())) {
    std::string name = platform::xml::ChildText(r, "FullName");
    if ((name.empty() ? platform::xml::ChildText(r, "Name") : name) == fullName)
      return platform::xml::ChildText(r, "ListID");
  }
  ADD_FAILURE() << "no " << type << " " << fullName;
  return {};
}
inline std::string CompanyModRequest(const std::string& company, const std::string& type, const std::string& fullName,
                                     const std::string& change) {
  const std::string id = CompanyListId(company, type, fullName);
  pugi::xml_document d;
  platform::xml::Parse(d, QbSim::Dump(company, type));
  std::string edit;
  for (auto r : platform::xml::ChildElements(d.document_element().first_child().first_child()))
    if (platform::xml::ChildText(r, "ListID") == id) edit = platform::xml::ChildText(r, "EditSequence");
  return "<" + type + "ModRq><" + type + "Mod><ListID>" + id + "</ListID><EditSequence>" + edit + "</EditSequence>" +
         change + "</" + type + "Mod></" + type + "ModRq>";
}

// The tables a /REFRESHDATABASE of the whole database refreshes, as a user
// ticks them.
inline void ChooseRefreshTables(const std::vector<std::string>& tables) {
  WriteRefreshTableFile(platform::shell::NativePath(RefreshTableFilePath()), tables);
}

// The Access kind: the fixture's SQLite file.
class AccessProgramTest : public OperationsTest, public ProgramDatabase {
 protected:
  std::vector<std::string> Args(const std::string& command) const override { return {command, db_}; }
  std::vector<std::string> TableArgs(bool refresh, const std::string& table) const override {
    return refresh ? std::vector<std::string>{"/REFRESHDATABASE", db_ + "," + table}
                   : std::vector<std::string>{"/GETALL", db_ + ",OVERWRITE," + table};
  }
  std::shared_ptr<platform::ado::Connection> Open() const override { return OpenDb(db_); }
};

// For cases that make every change of their own after the database is made.
struct NoScenario {
  std::string company;
  void Build() {}
};

template <class Kind, class Scenario = NoScenario>
class ScenarioTest : public Kind {
 protected:
  using Kind::Kind;
  void SetUp() override {
    Kind::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    scenario_.company = this->company_;
    scenario_.Build();
    platform::Clock::UseReal();  // the program runs on the real clock
    ProcResult r = RunProgram(this->Args("/CREATEDATABASE"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  Scenario scenario_;
};

}  // namespace dunmere_rt::testing
