/*
 * Lends the error-report library's windows the program's own dialog, fixed to opening rather than
 * saving a file.
 */
#include "dunmere_rt/common/forms/MistrelHost.h"

#include "dunmere_rt/common/forms/FormKit.h"

namespace dunmere_rt::forms {

Mistrel::forms::Host MistrelHost() {
  return {[](QWidget* parent, const std::string& title, const std::string& filter) {
    return RunFileDialog(parent, title, filter, false);
  }};
}

}  // namespace dunmere_rt::forms
