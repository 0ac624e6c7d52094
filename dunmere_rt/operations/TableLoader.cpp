/*
 * Chooses the loader for a run and supplies the fallback that loads on the calling thread.
 * MakeTableLoader prefers an installed factory, then the optional Halverd loader, then
 * InThreadLoader. The fallback's Start opens the database, populates one table, closes it and
 * reports through onDone or onError. Error texts are joined by LoadErrorText and turned into
 * readable form by LoadErrorReason.
 */
#include "dunmere_rt/operations/TableLoader.h"

#include "dunmere_rt/operations/HalverdLoader.h"

#include <mutex>

#include "PavimoDB60/PvDatabase.h"
#include "Pavimo60/catalogue/RecordTypeCatalogue.h"
#include "Pavimo60/session/PavimoGlobals.h"
#include "platform/runtime/ComponentError.h"
#include "platform/runtime/Text.h"

namespace dunmere_rt {

namespace {

// A function-local static is built on first use, so a factory can be installed even during another
// file's static initialisation.
std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}
TableLoaderFactory& Factory() {
  static TableLoaderFactory f;
  return f;
}

// The database library's populate on the calling thread: the load runs inside
// Start and reports before it returns.
class InThreadLoader : public TableLoader {
 public:
  void Start(const LoadRequest& r) override {
    const std::string table = r.tableName;
    try {
      auto pv = PavimoDB60::PvDatabase::Create();
      pv->Connect("Dunmere Real Time", r.companyPath);
      pv->OpenDatabase(r.databasePath);
      // Declared after the open succeeds, so only an opened database is closed. It is destroyed on
      // leaving the try block, which puts the close before any report.
      struct Closer {
        std::shared_ptr<PavimoDB60::PvDatabase> pv;
        ~Closer() {
          try {
            pv->CloseDatabase();
          } catch (...) {
            // a destructor never throws; the thread's end closes what is left
          }
        }
      } closer{pv};
      if (r.getByMethod == 2) {
        pv->SetStartTxnDate(r.startDate);
        pv->SetEndTxnDate(r.endDate);
      }
      auto session = Pavimo60::PavimoGlobals::QBConnection();
      // Only 2 appends; every other value overwrites.
      session->SetDatabaseMode(r.dbOperation == 2 ? Pavimo60::voDatabaseModeAppend
                                                  : Pavimo60::voDatabaseModeOverwrite);
      auto progress = session->RecordProcessed2.Connect([this](std::int32_t& cur, std::int32_t& total, bool& cancel) {
        if (onProgress) onProgress(cur, total, cancel);
      });
      const Pavimo60::RecordType* type = Pavimo60::FindRecordType(table);
      std::int32_t number = type ? type->number : 0;
      // True means the writer was told to stop; the load still ended normally.
      pv->PopulateTable(number);
    } catch (const platform::ComponentError& e) {
      // Returning here keeps a failed load from also reaching onDone.
      return Fail(LoadErrorText(table, e.Number, e.Description));
    } catch (const std::exception& e) {
      return Fail(LoadErrorText(table, 0, e.what()));
    }
    // Outside the try block, so an exception from the handler is not reported as a second, failed
    // outcome.
    if (onDone) onDone();
  }
  // Start has already reported by the time it returns, so there is nothing to wait for.
  bool Wait(platform::Clock::time_point) override { return true; }
  void ShutDown() override {
    // The load used the thread's own session; Populate's clean-up ends it.
    if (onDone) onDone();
  }

 private:
  void Fail(const std::string& text) {
    if (onError) onError(text);
  }
};

}  // namespace

std::string LoadErrorText(const std::string& table, std::int32_t number, const std::string& description) {
  return table + ":" + platform::IntToText(number) + ":" + description;
}

// Splits at the first two colons only. "Customer:3120:Not found" becomes "Not found (error 3120)";
// text with fewer than two colons comes back unchanged.
std::string LoadErrorReason(const std::string& errorText) {
  auto first = errorText.find(':');
  auto second = first == std::string::npos ? first : errorText.find(':', first + 1);
  if (second == std::string::npos) return errorText;
  std::string number = errorText.substr(first + 1, second - first - 1);
  std::string description = errorText.substr(second + 1);
  // Number 0 marks an exception without a code and is not shown. The search is plain text, so 5
  // counts as present in "15 rows".
  if (number.empty() || number == "0" || description.find(number) != std::string::npos) return description;
  return description + " (error " + number + ")";
}

void SetTableLoaderFactory(TableLoaderFactory factory) {
  std::lock_guard lock(FactoryMutex());
  Factory() = std::move(factory);
}

std::unique_ptr<TableLoader> MakeTableLoader() {
  // The factory is copied under the lock and called after its release, so it may call
  // SetTableLoaderFactory without deadlock.
  TableLoaderFactory f;
  {
    std::lock_guard lock(FactoryMutex());
    f = Factory();
  }
  if (f) return f();
#ifdef DUNMERE_WITH_HALVERD
  // A null result falls through to the in-thread loader.
  if (auto loader = MakeHalverdLoader()) return loader;
#endif
  return std::make_unique<InThreadLoader>();
}

}  // namespace dunmere_rt
