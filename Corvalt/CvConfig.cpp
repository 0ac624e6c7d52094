/*
 * Moves the configuration between its XML file and the collections in memory. A load reads and
 * parses the text, then hands each known child of the root to the collection or switch it belongs
 * to. A save renders the complete text first and only then replaces the file. The two are tied by
 * partialLoad_, which a load sets when it stops early and BuildText checks before writing
 * anything. The trace switches live in Engine() and not in the object, so loading one
 * configuration changes them for others on the thread.
 */
#include "Corvalt/CvConfig.h"

#include <pugixml.hpp>

#include "Corvalt/CvDatabase.h"
#include "Corvalt/CvEngine.h"
#include "Corvalt/CvErrors.h"
#include "Corvalt/CvExtension.h"
#include "Corvalt/CvFile.h"
#include "Corvalt/CvQBFile.h"
#include "Corvalt/CvTask.h"
#include "Corvalt/CvText.h"
#include "Corvalt/cvXMLBldr.h"
#include "platform/runtime/Text.h"
#include "platform/xml/Xml.h"

namespace Corvalt {

namespace {
constexpr const char* kSource = "Corvalt:CvConfig";
}

std::shared_ptr<CvConfig> CvConfig::Create() {
  Engine();
  return std::shared_ptr<CvConfig>(new CvConfig());
}

// The four collections are made on first request. A null member therefore means nothing has asked
// for it yet, which LoadWhole relies on to tell which sections the file held.
std::shared_ptr<CvQBFiles> CvConfig::QBFiles() {
  if (!qbFiles_) qbFiles_ = CvQBFiles::Create();
  return qbFiles_;
}
std::shared_ptr<CvDatabases> CvConfig::Databases() {
  if (!databases_) databases_ = CvDatabases::Create();
  return databases_;
}
std::shared_ptr<CvTasks> CvConfig::Tasks() {
  if (!tasks_) tasks_ = CvTasks::Create();
  return tasks_;
}
std::shared_ptr<CvExtensions> CvConfig::Extensions() {
  if (!extensions_) extensions_ = CvExtensions::Create();
  return extensions_;
}

bool CvConfig::TraceRefresh() const { return Engine().traceRefresh; }
void CvConfig::SetTraceRefresh(bool v) { Engine().traceRefresh = v; }
bool CvConfig::TraceQEV() const { return Engine().traceQEV; }
void CvConfig::SetTraceQEV(bool v) { Engine().traceQEV = v; }
bool CvConfig::TraceReports() const { return Engine().traceReports; }
void CvConfig::SetTraceReports(bool v) { Engine().traceReports = v; }
std::string CvConfig::ConfigPath() const { return Engine().configPath; }
std::string CvConfig::StatusPath() const { return Engine().statusPath; }

std::int32_t CvConfig::Load() {
  try {
    // Held until the return, so reading and parsing both happen under it. LoadLocked takes no lock
    // itself because Update calls it with the lock already held.
    FileLock lock(ConfigPath());
    return LoadLocked();
  } catch (const platform::ComponentError& e) {
    if (e.Number == platform::vb::kPathNotFound) return 0;  // no folder, so no file either
    // The file is there but could not be opened: nothing read, and nothing
    // of this object may replace it.
    partialLoad_ = true;
    loadError_ = "The configuration file " + ConfigPath() + " could not be read: " + e.Description;
    return e.Number;
  }
}

std::int32_t CvConfig::LoadWhole() {
  auto& engine = Engine();
  // Saved because loading writes straight into the engine's switches, even when the object being
  // loaded is a separate one.
  const bool traceRefresh = engine.traceRefresh, traceQEV = engine.traceQEV, traceReports = engine.traceReports;
  auto fresh = std::shared_ptr<CvConfig>(new CvConfig());
  const std::int32_t err = fresh->Load();
  // Copied on success too, where it is empty and so clears an older message.
  loadError_ = fresh->loadError_;
  // The file may have set some switches before it stopped, so all three are put back. The
  // half-filled object is simply dropped, and this one keeps its collections.
  if (err != 0) {
    engine.traceRefresh = traceRefresh;
    engine.traceQEV = traceQEV;
    engine.traceReports = traceReports;
    return err;
  }
  // Only the collections the file names were loaded; the others stay, as
  // a Load leaves them.
  if (fresh->qbFiles_) qbFiles_ = fresh->qbFiles_;
  if (fresh->databases_) databases_ = fresh->databases_;
  if (fresh->tasks_) tasks_ = fresh->tasks_;
  if (fresh->extensions_) extensions_ = fresh->extensions_;
  doc_ = fresh->doc_;
  partialLoad_ = false;
  // A value already set is kept: 30 stays 30, and only 0 becomes 15. A missing or blank file
  // leaves the fresh value at 0, and then nothing changes here.
  if (fresh->keepAlive_ != 0 && keepAlive_ == 0) keepAlive_ = 15;
  return 0;
}

// The caller must hold the file's lock. Sections are applied one by one, so after an error the
// earlier ones stay loaded and partialLoad_ blocks saving.
std::int32_t CvConfig::LoadLocked() {
  partialLoad_ = false;
  loadError_.clear();
  // Records the failure and hands the number back, so each error path can end in a single return.
  auto stop = [&](platform::ErrNum number, std::string why) {
    partialLoad_ = true;
    loadError_ = "The configuration file " + ConfigPath() + " was read only in part: " + why;
    return number;
  };
  std::optional<std::string> text;
  try {
    text = ReadTextFile(ConfigPath());
  } catch (const platform::ComponentError& e) {
    return stop(e.Number, e.Description);
  }
  doc_ = std::make_shared<pugi::xml_document>();
  // This returns with partialLoad_ false and the collections untouched, so a first Save can still
  // create the content.
  if (!text || platform::Trim(*text).empty()) return 0;  // nothing configured yet
  auto parsed = platform::xml::Parse(*doc_, *text);
  if (!parsed.ok) {
    // Emptied so that Document() does not expose a fragment of a file that failed to parse.
    doc_->reset();
    return stop(platform::vb::kTypeMismatch,
                parsed.error + " at offset " + platform::IntToText(parsed.offset) + ".");
  }
  pugi::xml_node root = doc_->first_child();
  if (root.type() != pugi::node_element)
    return stop(platform::vb::kTypeMismatch, "it does not begin with its root element.");
  std::string where;
  try {
    // Each section clears its collection before filling it, so a reload replaces entries and does
    // not collide with the old keys. Sections the file lacks keep their contents, and unknown
    // element names are passed over.
    for (auto child : root.children()) {
      std::string_view name = child.name();
      where = std::string(name);
      if (name == "QBFiles") {
        QBFiles()->Clear();
        QBFiles()->FromDOM(child);
      } else if (name == "Databases") {
        Databases()->Clear();
        Databases()->FromDOM(child);
      } else if (name == "Tasks") {
        Tasks()->Clear();
        Tasks()->FromDOM(child);
      } else if (name == "Extensions") {
        Extensions()->Clear();
        Extensions()->FromDOM(child);
      } else if (name == "TraceRefresh") {
        SetTraceRefresh(cvtext::ParseBoolean(platform::xml::Text(child)));
      } else if (name == "TraceUpdate") {
        // The element is called TraceUpdate while the switch is TraceQEV; BuildText writes the
        // same name, and the two must stay in step.
        SetTraceQEV(cvtext::ParseBoolean(platform::xml::Text(child)));
      } else if (name == "TraceReports") {
        SetTraceReports(cvtext::ParseBoolean(platform::xml::Text(child)));
      }
    }
  } catch (const platform::ComponentError& e) {
    // The section's name leads the reason, so a bad task reads "in Tasks: " followed by the error.
    return stop(e.Number, "in " + where + ": " + e.Description);
  }
  if (keepAlive_ == 0) keepAlive_ = 15;
  return 0;
}

std::string CvConfig::BuildText() {
  if (partialLoad_)
    platform::Raise(kCvConfigRefused, kSource,
                    "The configuration was not saved, since its last load stopped early. " + loadError_);
  // Checked before any text is built, so a task that cannot be written stops the save early.
  Tasks()->CheckWritable();
  auto b = cvXMLBldr::Create();
  // Element names here must match those LoadLocked compares with, but their order is free, since
  // it goes by name. Sections are written even when empty, and loading an empty one clears its
  // collection.
  b->OpenAggregate("CorvaltConfig", "Version", "1.0");
  b->CreateElement("TraceRefresh", cvtext::BoolText(TraceRefresh()));
  b->CreateElement("TraceUpdate", cvtext::BoolText(TraceQEV()));
  b->CreateElement("TraceReports", cvtext::BoolText(TraceReports()));
  b->OpenAggregateOnly("QBFiles");
  QBFiles()->ToXML(*b);
  b->EndAggregate("QBFiles");
  b->OpenAggregateOnly("Databases");
  Databases()->ToXML(*b);
  b->EndAggregate("Databases");
  b->OpenAggregateOnly("Extensions");
  Extensions()->ToXML(*b);
  b->EndAggregate("Extensions");
  b->OpenAggregateOnly("Tasks");
  Tasks()->ToXML(*b);
  b->EndAggregate("Tasks");
  b->EndAggregate("CorvaltConfig");
  return b->GetXML() + "\r\n";
}

// For a caller that already holds the lock. BuildText runs before ReplaceFile is entered, so if it
// raises, the file and dirty_ stay as they were.
void CvConfig::SaveLocked() {
  ReplaceFile(ConfigPath(), BuildText());
  dirty_ = false;
}

std::int32_t CvConfig::Save() {
  std::string text = BuildText();  // a refusal or an overflow leaves the file alone
  FileLock lock(ConfigPath());
  ReplaceFile(ConfigPath(), text);
  dirty_ = false;
  return 0;
}

// The file is read again into this object first, so unsaved edits in sections the file names are
// lost; edits belong inside change. If change throws, the file is untouched but the object keeps
// whatever was already altered.
void CvConfig::Update(const std::function<void(CvConfig&)>& change) {
  FileLock lock(ConfigPath());
  if (std::int32_t err = LoadLocked()) platform::Raise(err, kSource, loadError_);
  change(*this);
  SaveLocked();
}

}  // namespace Corvalt
