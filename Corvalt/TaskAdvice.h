#pragma once
// What a task's failure means and what to do about it, naming the places of
// the engine's configuration a person mends: the task's database entry
// (<Database Name = "...">) and which of its fields, the task's company file
// (QBFile), or the command that makes a database that is not there. The
// engine's line keeps its own form: "Failed: ", the driver's words with this
// advice after them, ":" and the number.
#include <string>
#include <string_view>

#include "platform/runtime/ComponentError.h"

namespace Corvalt {

// Where a task's settings stand, taken from the configuration when the task
// starts; a worker run without them (by a test) gives the advice in general
// words.
struct TaskPlaces {
  std::string configPath;  // the configuration file
  std::string task;        // the task's name
  std::string database;    // the name of its database entry
  bool overrideString = false;  // the entry gives a whole connection string
  bool repeats = false;         // the schedule runs the task again
  bool populates = false;       // a populate task loads its tables whole
};

// The advice for the error a task's run ended with, or "" when there is none
// to add: `connectionString` is the one the task's database entry gives,
// `companyFile` the task's QBFile. The file system is looked at to tell a
// file that is not there from one that is no database.
std::string TaskFailureAdvice(platform::ErrNum number, std::string_view description,
                              std::string_view connectionString, std::string_view companyFile,
                              const TaskPlaces& places);

// The description and the advice as one run of sentences, on one line.
std::string Advised(std::string_view description, std::string_view advice);

}  // namespace Corvalt
