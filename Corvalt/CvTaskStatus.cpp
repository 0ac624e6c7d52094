#include "Corvalt/CvTaskStatus.h"

#include <pugixml.hpp>

#include "Corvalt/CvEngine.h"
#include "Corvalt/CvFile.h"
#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "platform/runtime/Text.h"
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
    if (node.type() != pugi::node_element) platform::vb::RaiseVb(platform::vb::kObjectVariableNotSet, kSource);
    auto s = Add(cvtext::FirstAttribute(node));
    for (auto child : node.children()) {
      std::string_view name = child.name();
      std::string text = platform::xml::Text(child);
      if (name == "LastRunStatus") s->SetLastRunStatus(text);
      else if (name == "LastRunTime") s->SetLastRunTime(cvtext::ParseDate(text));
      else if (name == "NextRunTime") s->SetNextRunTime(cvtext::ParseDate(text));
    }
  }
}

std::int32_t CvTaskStatuses::LoadLocked(std::string& why) {
  std::optional<std::string> text;
  try {
    text = ReadTextFile(Engine().statusPath);
  } catch (const platform::ComponentError& e) {
    why = e.Description;
    return e.Number;
  }
  if (!text) return 0;  // before the first run
  Clear();
  if (platform::Trim(*text).empty()) return 0;
  pugi::xml_document doc;
  auto parsed = platform::xml::Parse(doc, *text);
  if (!parsed.ok) {
    why = "The status file does not parse: " + parsed.error;
    return platform::vb::kTypeMismatch;
  }
  pugi::xml_node root = doc.first_child();
  if (root.type() != pugi::node_element) {
    why = "The status file does not begin with its root element.";
    return platform::vb::kTypeMismatch;
  }
  try {
    FromDOM(root);
  } catch (const platform::ComponentError& e) {
    why = e.Description;
    return e.Number;
  }
  return 0;
}

std::int32_t CvTaskStatuses::Load() {
  try {
    FileLock lock(Engine().statusPath);
    std::string why;
    LoadLocked(why);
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

void CvTaskStatuses::Update(const std::function<void(CvTaskStatuses&)>& change) {
  FileLock lock(Engine().statusPath);
  std::string why;
  if (std::int32_t err = LoadLocked(why))
    platform::Raise(err, kSource, "The statuses were not recorded: " + why);
  change(*this);
  ReplaceFile(Engine().statusPath, BuildText());
}

}  // namespace Corvalt
