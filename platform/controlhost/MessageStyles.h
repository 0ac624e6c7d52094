#pragma once
// The numbered message-box styles every window of the system uses: buttons
// in the low bits, the icon above them, and the answers. Qt-free, so the
// headless parts of a program (its command line, its tests) speak the same
// numbers as its windows.
namespace controlhost {

namespace mb {
constexpr int kOkOnly = 0, kOkCancel = 1, kYesNoCancel = 3, kYesNo = 4;
constexpr int kCritical = 16, kQuestion = 32, kExclamation = 48, kInformation = 64;
}  // namespace mb

enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The answer nobody gave: Ok for OK boxes, No for Yes/No questions and
// Cancel where there is one, so no destructive step runs unattended.
constexpr MsgResult DefaultAnswer(int style) {
  switch (style & 7) {
    case mb::kYesNo: return MsgResult::No;
    case mb::kYesNoCancel:
    case mb::kOkCancel: return MsgResult::Cancel;
    default: return MsgResult::Ok;
  }
}

}  // namespace controlhost
