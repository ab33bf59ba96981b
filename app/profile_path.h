#pragma once
#include <string>

namespace app {

// Whether `path` can hold the profile: ":memory:", an existing regular file (through a symbolic link
// too), or a file not there yet in an existing folder that may be written. Anything else (a device
// such as /dev/null, a folder, a socket, a missing or read-only folder for a new file) is refused with
// `error` saying why: the database and its companions (-wal, analytics.db, settings.json) would
// otherwise land somewhere nobody meant.
bool checkProfilePath(const std::string& path, std::string* error);

// True when new files can be made in the profile's folder. A profile in a folder that cannot be
// written opens read-only: SQLite needs the folder for its write-ahead log.
bool profileFolderWritable(const std::string& path);

} // namespace app
