// The background loader of the loader library, on a worker thread of its own
// made by the thread launcher. The loader object is made once and serves every
// table of a Populate run; its events come back to the thread that started
// the load and run there while it waits.
#ifdef DUNMERE_WITH_HALVERD

#include "dunmere_rt/operations/HalverdLoader.h"

#include "halverd/ExecuteBkgrd.h"
#include "platform/runtime/ClassFactory.h"
#include "platform/threads/ThreadLauncher.h"

namespace dunmere_rt {

namespace {

constexpr const char* kLoaderClass = "Halverd.ExecuteBkgrd";
// Ending the loader's QuickBooks session takes a moment; a loader that has not
// ended it within this time is dropped anyway, so the program can go on.
constexpr auto kShutDownLimit = std::chrono::minutes(2);

class HalverdLoader : public TableLoader {
 public:
  ~HalverdLoader() override {
    try {
      ShutDown();
    } catch (...) {
      // a destructor never throws
    }
  }

  void Start(const LoadRequest& r) override {
    Ensure();
    running_ = obj_->Start<Halverd::ExecuteBkgrd>([r](Halverd::ExecuteBkgrd& o) {
      o.SetLogPath(r.logPath);
      o.SetDatabasePath(r.databasePath);
      o.SetLogEnabled(r.logEnabled);
      o.SetTableName(r.tableName);
      o.SetTxnType(r.txnType);
      o.SetIncludeCustomFields(r.includeCustomFields);
      o.SetIncludeLineItems(r.includeLineItems);
      o.SetDBOperation(r.dbOperation);
      o.SetQB2003(r.qb2003);
      o.SetQB2004(r.qb2004);
      o.SetIsCanadian(r.isCanadian);
      o.SetCompanyPath(r.companyPath);
      o.SetGetByMethod(r.getByMethod);
      if (r.getByMethod == 2 || r.getByMethod == 3) {
        o.SetstartDate(r.startDate);
        o.SetEndDate(r.endDate);
      }
      if (r.getByMethod == 3) {
        o.SetFromName(r.fromName);
        o.SetToName(r.toName);
      }
      o.SetNextTableName(r.nextTableName);
      o.SetShutDown(false);
      o.ExecuteBackground();
    });
    table_ = r.tableName;
  }

  bool Wait(platform::Clock::time_point deadline) override {
    // Every event the load raised has run here by the time the call is seen ended.
    return running_.Wait(deadline);
  }

  void Cancel() override {
    if (obj_) obj_->CancelCall();
  }

  void ShutDown() override {
    if (!obj_) return;
    if (!running_.Done()) running_.Wait(platform::Clock::Now() + kShutDownLimit);
    try {
      obj_->Run<Halverd::ExecuteBkgrd>(
          [](Halverd::ExecuteBkgrd& o) {
            o.SetShutDown(true);
            o.ExecuteBackground();
          },
          kShutDownLimit);
    } catch (...) {
      // A loader that will not end its session is let go all the same.
    }
    done_ = platform::Connection();
    progress_ = platform::Connection();
    error_ = platform::Connection();
    obj_->Release(kShutDownLimit);
    obj_.reset();
    running_ = {};
  }

 private:
  void Ensure() {
    if (obj_) return;
    obj_ = launcher_.Launch(kLoaderClass);
    done_ = obj_->Connect(&Halverd::ExecuteBkgrd::WorkDone, std::function<void()>([this] {
                            if (onDone) onDone();
                          }));
    progress_ = obj_->Connect(&Halverd::ExecuteBkgrd::RecordProcessed,
                              std::function<void(std::int32_t&, std::int32_t&, bool&)>(
                                  [this](std::int32_t& current, std::int32_t& total, bool& cancel) {
                                    if (onProgress) onProgress(current, total, cancel);
                                  }));
    error_ = obj_->Connect(&Halverd::ExecuteBkgrd::WorkError,
                           std::function<void(std::string&, std::int32_t, std::string)>(
                               [this](std::string& text, std::int32_t number, std::string description) {
                                 if (!onError) return;
                                 // The number and description travel apart, so the
                                 // three-part text is rebuilt in its usual order.
                                 onError(text.empty() && description.empty()
                                             ? std::string()
                                             : LoadErrorText(table_, number, description));
                               }));
  }

  platform::ThreadLauncher launcher_;
  std::shared_ptr<platform::ThreadObject> obj_;
  platform::PendingCall<void> running_;
  platform::Connection done_, progress_, error_;
  std::string table_;
};

}  // namespace

std::unique_ptr<TableLoader> MakeHalverdLoader() {
  if (!platform::ClassFactory::Instance().IsRegistered(kLoaderClass)) return nullptr;
  return std::make_unique<HalverdLoader>();
}

}  // namespace dunmere_rt

#endif
