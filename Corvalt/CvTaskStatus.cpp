/*
 * Keeps the task statuses in step with a file that several recorders may share. LoadLocked does
 * the reading and reports component errors in a Reading instead of raising them; Load discards
 * that report, Update acts on it. Save and Update build the whole text with BuildText and put it
 * in place through ReplaceFile. LoadLocked relies on its caller holding the FileLock, which Load
 * and Update take before calling it.
 */
#include "Corvalt/CvTaskStatus.h"

#include <pugixml.hpp>

#include <filesystem>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvFile.h"
#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "platform/runtime/Text.h"
#include "platform/shell/Folders.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "Corvalt:CvTaskStatuses";
}

std::shared_ptr<CvTaskStatuses> CvTaskStatuses::Create() {
  Engine();
  return std::shared_ptr<CvTaskStatuses>(new CvTaskStatuses());
}

std::shared_ptr<CvTaskStatus> CvTaskStatuses::Item(std::size_t position) const {
  return ItemExists(position) ? items_.Item(position) : nullptr;
}
std::shared_ptr<CvTaskStatus> CvTaskStatuses::Item(std::string_view key) const {
  return ItemExists(key) ? items_.Item(key) : nullptr;
}

std::string CvTaskStatuses::ToXML(cvXMLBldr& oB) const {
  for (const auto& s : items_) {
    oB.OpenAggregate("TaskStatus", "Name", s->Name());
    oB.CreateElement("LastRunStatus", s->LastRunStatus());
    oB.CreateElement("LastRunTime", cvtext::DateText(s->LastRunTime()));
    oB.CreateElement("NextRunTime", cvtext::DateText(s->NextRunTime()));
    oB.EndAggregate("TaskStatus");
  }
  return {};
}

void CvTaskStatuses::FromDOM(pugi::xml_node parent) {
  for (auto node : parent.children()) {
    cvtext::At(node, [&] {
      if (node.type() != pugi::node_element) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, kSource);
      // Added before its values are read, so an unreadable date leaves a status with its name and
      // the values set so far, and Count includes it.
      auto s = Add(cvtext::FirstAttribute(node));
      for (auto child : node.children()) {
        cvtext::At(child, [&] {
          std::string_view name = child.name();
          std::string text = platform::xml::Text(child);
          if (name == "LastRunStatus") s->SetLastRunStatus(text);
          else if (name == "LastRunTime") s->SetLastRunTime(cvtext::ParseDate(text));
          else if (name == "NextRunTime") s->SetNextRunTime(cvtext::ParseDate(text));
        });
      }
    });
  }
}

// Tells three outcomes apart: opened is false when reading the file raised, error alone is set
// when the content was at fault, and error is 0 when the statuses were read or there was no file.
CvTaskStatuses::Reading CvTaskStatuses::LoadLocked() {
  Reading r;
  std::optional<std::string> text;
  try {
    text = ReadTextFile(Engine().statusPath);
  } catch (const platform::ComponentError& e) {
    r.error = e.Number;
    r.why = e.Description;
    r.opened = false;
    return r;
  }
  // Returns ahead of Clear, as the failed read above does, so statuses already held stay; Update
  // would then save them together with its change.
  if (!text) return r;  // before the first run
  Clear();
  // A blank file counts as one without statuses, not as a fault, so Update does not move it aside.
  if (platform::Trim(*text).empty()) return r;
  pugi::xml_document doc;
  auto parsed = platform::xml::Parse(doc, *text);
  if (!parsed.ok) {
    r.error = platform::vb::kTypeMismatch;
    r.why = "it does not parse: " + parsed.error;
    return r;
  }
  pugi::xml_node root = doc.first_child();
  if (root.type() != pugi::node_element) {
    r.error = platform::vb::kTypeMismatch;
    r.why = "it does not begin with its root element.";
    return r;
  }
  try {
    FromDOM(root);
  } catch (const platform::ComponentError& e) {
    r.error = e.Number;
    r.why = e.Description;
  }
  return r;
}

std::int32_t CvTaskStatuses::Load() {
  try {
    FileLock lock(Engine().statusPath);
    LoadLocked();
  } catch (const platform::ComponentError&) {
    // Locked for longer than the retries: the statuses stay as they were.
  }
  return 0;
}

std::string CvTaskStatuses::BuildText() const {
  auto b = cvXMLBldr::Create();
  b->OpenAggregate("CorvaltStatus", "Version", "1.0");
  ToXML(*b);
  b->EndAggregate("CorvaltStatus");
  return b->GetXML() + "\r\n";
}

std::int32_t CvTaskStatuses::Save() {
  std::string text = BuildText();  // an overflow leaves the file alone
  FileLock lock(Engine().statusPath);
  ReplaceFile(Engine().statusPath, text);
  return 0;
}

std::string CvTaskStatuses::Update(const std::function<void(CvTaskStatuses&)>& change) {
  const std::string& path = Engine().statusPath;
  // Held from the read to the return, so no other holder of the lock can write in between.
  // LoadLocked and ReplaceFile are called directly because Load and Save would take the lock a
  // second time.
  FileLock lock(path);
  Reading r = LoadLocked();
  std::string told;
  // Told apart from a content fault because the statuses in an unopened file are unknown, and
  // writing over it would lose them.
  if (r.error && !r.opened)
    platform::Raise(r.error, kSource, "The statuses were not recorded in " + path + ": " + r.why);
  if (r.error) {
    // Left as it is, a file that cannot be read would refuse every later
    // record, and the scheduler would start the same task at every poll. It
    // is written anew from what could be read, and kept beside for whoever
    // wants to see what went wrong.
    std::string bad = path + ".bad";
    std::error_code ec;
    // Has to come before ReplaceFile, which writes to the same path and would overwrite the faulty
    // content. With ec a failed move does not throw here, so it can be raised below under the
    // number of the reading error.
    std::filesystem::rename(platform::shell::NativePath(path), platform::shell::NativePath(bad), ec);
    if (ec)
      platform::Raise(r.error, kSource,
                      "The statuses were not recorded in " + path + ": " + r.why + " (it could not be moved aside: " +
                          ec.message() + ")");
    // Composed before the change runs, so Count does not include a status that the change adds.
    told = "The status file " + path + " could not be read (" + r.why + "); it was kept as " + bad +
           " and written anew with the " + platform::IntToText(std::int64_t(Count())) + " statuses read before the fault.";
  }
  // An error raised by the change leaves before ReplaceFile, so nothing of the change is saved.
  change(*this);
  ReplaceFile(path, BuildText());
  return told;
}

}  // namespace Corvalt
