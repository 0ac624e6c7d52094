// An extension library as a third party would build one: it registers one
// class, which returns 5, through the engine's entry point.
#include "Corvalt/CvExtensionLibrary.h"
#include "Corvalt/CvTaskInterface.h"

namespace {
class LibraryExtension : public Corvalt::CvTaskInterface {
 public:
  std::int32_t Run(Corvalt::CvRunTime&, std::string&, bool&, std::string&) override { return 5; }
};
}  // namespace

extern "C" void CorvaltRegisterExtensions(Corvalt::ExtensionRegistry& registry) {
  registry.Register("CvTestLibrary.Extension", [] { return std::make_shared<LibraryExtension>(); });
}
