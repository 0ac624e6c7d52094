#pragma once
// What the error-report library's windows take from the program besides the
// control host: its open-file dialog.
#include "mistrel/forms/Host.h"

namespace dunmere_rt::forms {

Mistrel::forms::Host MistrelHost();

}  // namespace dunmere_rt::forms
