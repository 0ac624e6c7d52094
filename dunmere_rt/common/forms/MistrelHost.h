#pragma once
// What the error-report library's windows take from the program: its
// message box, its bold focused buttons and its open-file dialog.
#include "mistrel/forms/Host.h"

namespace dunmere_rt::forms {

Mistrel::forms::Host MistrelHost();

}  // namespace dunmere_rt::forms
