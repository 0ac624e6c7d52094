/*
 * Copies the hidden flags of a grid's columns out and back by position; surplus flags or columns
 * are left alone.
 */
#include "cvbrowser/CvTables.h"

namespace cvbrowser {

std::vector<bool> CvColumns::HiddenFlags() const {
  std::vector<bool> flags;
  for (const auto& c : *this) flags.push_back(c->Hidden());
  return flags;
}

void CvColumns::SetHiddenFlags(const std::vector<bool>& flags) {
  std::size_t i = 0;
  for (const auto& c : *this) {
    if (i >= flags.size()) break;
    c->SetHidden(flags[i++]);
  }
}

}  // namespace cvbrowser
