// The soak's data folder: the monkey empties it before it plays, so it only ever empties a folder
// it made itself. A folder it makes carries a marker file; a folder that is missing or empty is
// made (or taken) and marked; a marked folder is emptied for the new run; anything else (a folder
// with files the soak did not put there, a file) is refused and left as it is.
// Depends on the standard library only.
#pragma once
#include <string>

namespace soak {

inline constexpr const char* kDataDirMarker = ".zevrando-soak";

// Ready to play on: true, or false with why in `error` (nothing touched).
bool prepareDataDir(const std::string& dir, std::string& error);

}  // namespace soak
