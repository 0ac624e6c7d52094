// Compiled into each deliverable library (kelvaro_stamp_version): the file's
// version as ReadFileVersion finds it. The leading byte 1 and the marker
// keep it from matching any other text of the file.
#ifndef KELVARO_FILE_VERSION
#error "KELVARO_FILE_VERSION must be defined by the build"
#endif
extern "C" __attribute__((used, visibility("hidden"))) const char kelvaro_file_version_stamp[] =
    "\x01KELVARO-FILE-VERSION:" KELVARO_FILE_VERSION;
