#pragma once
// The engine's whole configuration: company files, databases, extensions,
// tasks and the three trace switches, kept in CvConfig.xml.
//
// Load and Save each hold the file's lock for their reading or writing, and
// Update holds it for a whole read, change and save, so a change made by the
// browser and one made by the engine never overwrite each other. A Load that
// stopped part-way reports it, and that object then refuses to Save, so a
// partial configuration never replaces the file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/Variant.h"

namespace pugi {
class xml_document;
}

namespace Corvalt {

class CvQBFiles;
class CvDatabases;
class CvTasks;
class CvExtensions;

class CvConfig : public virtual platform::Object {
 public:
  static std::shared_ptr<CvConfig> Create();

  bool Dirty() const { return dirty_; }
  void SetDirty(bool v) { dirty_ = v; }
  std::shared_ptr<CvQBFiles> QBFiles();
  void SetQBFiles(std::shared_ptr<CvQBFiles> v) { qbFiles_ = std::move(v); }
  std::shared_ptr<CvDatabases> Databases();
  void SetDatabases(std::shared_ptr<CvDatabases> v) { databases_ = std::move(v); }
  std::shared_ptr<CvTasks> Tasks();
  void SetTasks(std::shared_ptr<CvTasks> v) { tasks_ = std::move(v); }
  std::shared_ptr<CvExtensions> Extensions();
  void SetExtensions(std::shared_ptr<CvExtensions> v) { extensions_ = std::move(v); }
  std::int16_t KeepAlive() const { return keepAlive_; }
  void SetKeepAlive(std::int16_t v) { keepAlive_ = v; }
  // The switches are the thread's, shared by every configuration on it.
  bool TraceRefresh() const;
  void SetTraceRefresh(bool v);
  bool TraceQEV() const;
  void SetTraceQEV(bool v);
  bool TraceReports() const;
  void SetTraceReports(bool v);
  std::string ConfigPath() const;
  std::string StatusPath() const;

  // Reads the file into the collections and switches it names. Returns 0,
  // also for a missing or empty file; otherwise the number of the error that
  // stopped it (what was read before stays, LoadError tells why).
  std::int32_t Load();
  const std::string& LoadError() const { return loadError_; }
  // Reads the file as Load does into a fresh configuration, and takes it
  // over only when the whole file reads: a file that stops part-way leaves
  // this configuration, and the thread's switches, as they were (the last
  // good configuration stays in use). Returns 0 or the number of the error;
  // LoadError tells the file, the place and the reason.
  std::int32_t LoadWhole();
  // Writes the whole configuration over the file (temporary file and
  // rename); sets Dirty to False; returns 0. Raises when a Load of this
  // object stopped part-way on an existing file, when a task's Parameters or
  // ReportXML would break the file, and the file's errors (70 when it stays
  // in use).
  std::int32_t Save();
  // Under the file's lock: Load, the change, Save. Raises what they raise;
  // nothing is saved when the load or the change fails.
  void Update(const std::function<void(CvConfig&)>& change);
  // The document of the last Load.
  std::shared_ptr<pugi::xml_document> Document() const { return doc_; }

 private:
  CvConfig() = default;
  std::int32_t LoadLocked();
  void SaveLocked();
  std::string BuildText();

  bool dirty_ = false;
  std::int16_t keepAlive_ = 0;
  std::shared_ptr<CvQBFiles> qbFiles_;
  std::shared_ptr<CvDatabases> databases_;
  std::shared_ptr<CvTasks> tasks_;
  std::shared_ptr<CvExtensions> extensions_;
  std::shared_ptr<pugi::xml_document> doc_;
  bool partialLoad_ = false;
  std::string loadError_;
};

}  // namespace Corvalt
