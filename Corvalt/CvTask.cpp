/*
 * Turns the tasks into XML and back, and can check beforehand that the result will be readable.
 * Parameters and ReportXML are held as raw XML text that ToXML hands to InsertXML as it stands,
 * without a check of its own, so CheckWritable has to run before ToXML. FromDOM takes those two
 * back as outer XML and passes numbers, dates and flags through the cvtext readers, whose errors
 * come out with the task and element in front.
 */
#include "Corvalt/CvTask.h"

#include <pugixml.hpp>

#include "Corvalt/CvErrors.h"
#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "Corvalt/modGUID.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

using namespace cvtext;

std::shared_ptr<CvTask> CvTask::Create() {
  auto t = std::shared_ptr<CvTask>(new CvTask());
  t->SetHandle(CreateGUID());
  return t;
}

std::string CvTasks::ToXML(cvXMLBldr& oB) const {
  for (const auto& t : items_) {
    oB.OpenAggregate("Task", "Name", t->Name());
    oB.CreateElement("QBFile", t->QBFile());
    oB.CreateElement("DatabaseName", t->DatabaseName());
    // An extension name decides the operation written: a task with Operation 2 and an
    // ExtensionName goes out as 6 (cvOperExtension) and reads back as 6.
    oB.CreateElement("Operation", t->ExtensionName().empty() ? platform::IntToText(t->Operation()) : "6");
    oB.CreateElement("Handle", t->Handle());
    oB.CreateElement("RepeatInterval", platform::IntToText(t->RepeatInterval()));
    oB.CreateElement("RepeatUnits", platform::IntToText(t->RepeatUnits()));
    oB.CreateElement("StartTime", DateText(t->StartTime()));
    oB.CreateElement("Disabled", BoolText(t->Disabled()));
    // The text carries its own Parameters element, just as FromDOM stores it, so no aggregate is
    // opened around it; ReportXML below does get a wrapper.
    if (!t->Parameters().empty()) oB.InsertXML(t->Parameters());
    oB.CreateElement("ExtensionName", t->ExtensionName());
    if (t->TableCount() >= 1) {
      auto tables = t->Tables();
      oB.OpenAggregateOnly("Tables");
      // Starts at 1 because slot 0 is the empty filler and would come out as a blank Table
      // element.
      for (std::size_t i = 1; i < tables.size(); ++i) oB.CreateElement("Table", tables[i]);
      oB.EndAggregate("Tables");
    }
    // A memorized report takes precedence: with both set, ReportXML is not written and is gone
    // after the next load. ReportTable is written when one of the two is there and left out
    // otherwise.
    bool report = true;
    if (!t->ReportMemorizedName().empty()) {
      oB.CreateElement("MemorizedReport", t->ReportMemorizedName());
    } else if (!t->ReportXML().empty()) {
      oB.OpenAggregateOnly("ReportXMLRq");
      oB.InsertXML(t->ReportXML());
      oB.EndAggregate("ReportXMLRq");
    } else {
      report = false;
    }
    if (report) oB.CreateElement("ReportTable", t->ReportTable());
    oB.EndAggregate("Task");
  }
  return {};
}

void CvTasks::FromDOM(pugi::xml_node parent) {
  for (auto node : parent.children()) {
    At(node, [&] {
      // Added before its children are read, so a child that raises leaves this task in the
      // collection with the values set so far.
      auto task = Add(FirstAttribute(node));
      // Seeded with the empty slot 0 so that names land from slot 1: two Table elements give a
      // list of 3 and a TableCount of 2.
      std::vector<std::string> tables{std::string()};
      for (auto child : node.children()) {
        At(child, [&] {
          std::string_view name = child.name();
          std::string text = platform::xml::Text(child);
          if (name == "QBFile") task->SetQBFile(text);
          else if (name == "DatabaseName") task->SetDatabaseName(text);
          else if (name == "Handle") task->SetHandle(text);
          else if (name == "MemorizedReport") task->SetReportMemorizedName(text);
          else if (name == "ReportTable") task->SetReportTable(text);
          else if (name == "ExtensionName") task->SetExtensionName(text);
          else if (name == "Operation") task->SetOperation(ParseWhole(text));
          else if (name == "RepeatInterval") task->SetRepeatInterval(ParseWhole(text));
          else if (name == "RepeatUnits") task->SetRepeatUnits(ParseWhole(text));
          else if (name == "StartTime") task->SetStartTime(ParseDate(text));
          else if (name == "Disabled") task->SetDisabled(IsTrueText(text));
          else if (name == "Tables") {
            for (auto t : child.children()) tables.push_back(platform::xml::Text(t));
            task->SetTables(tables);
          } else if (name == "ReportXMLRq") {
            // Takes off the ReportXMLRq wrapper that ToXML puts on; keeping it would nest one more
            // wrapper at each load and save.
            task->SetReportXML(child.first_child() ? platform::xml::OuterXml(child.first_child()) : "");
          } else if (name == "Parameters") {
            task->SetParameters(platform::xml::OuterXml(child));
          }
        });
      }
    });
  }
}

namespace {
// True when the text is exactly one element (named `name` when given), with
// nothing but blanks around it.
bool IsOneElement(const std::string& text, std::string_view name) {
  pugi::xml_document doc;
  if (!platform::xml::Parse(doc, text).ok) return false;
  int elements = 0;
  pugi::xml_node root;
  for (auto n : doc.children()) {
    if (n.type() == pugi::node_element) {
      ++elements;
      root = n;
    } else {
      return false;  // a declaration, a comment or text outside the element
    }
  }
  // An empty name accepts an element of whatever name, as the report check asks. Two elements side
  // by side make the count 2 and fail.
  return elements == 1 && (name.empty() || name == root.name());
}
}  // namespace

void CvTasks::CheckWritable() const {
  for (const auto& t : items_) {
    if (!t->Parameters().empty() && !IsOneElement(t->Parameters(), "Parameters"))
      platform::Raise(kCvConfigRefused, "Corvalt:CvConfig",
                      "The parameters of task \"" + t->Name() +
                          "\" are not one XML element named Parameters; the configuration was not saved.");
    // Tested under the same condition in which ToXML writes it, so a leftover ReportXML behind a
    // memorized name does not block a save.
    if (t->ReportMemorizedName().empty() && !t->ReportXML().empty() && !IsOneElement(t->ReportXML(), {}))
      platform::Raise(kCvConfigRefused, "Corvalt:CvConfig",
                      "The report request of task \"" + t->Name() +
                          "\" is not one well-formed XML element; the configuration was not saved.");
  }
}

}  // namespace Corvalt
