#pragma once
// Installs the database writer behind DBInterface and registers its creatable
// classes ("Pavimo60.DeletedItems", "Pavimo60.DeletedItem").
namespace platform {
class ClassFactory;
}

namespace Pavimo60 {

void RegisterDbWriterClasses(platform::ClassFactory& factory);

}  // namespace Pavimo60
