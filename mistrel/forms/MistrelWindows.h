#pragma once
// The deliverable Mistrel: the error-report object with its windows.
namespace platform {
class ClassFactory;
}

namespace Mistrel::forms {

// Registers "Mistrel.Mistrel" and installs the report dialogs and the viewer.
void RegisterClasses(platform::ClassFactory& factory);

}  // namespace Mistrel::forms
