/*
 * Judges a profile path from file metadata alone; nothing is opened or created, so a later open
 * can still fail. What already exists is settled first, and the parent folder matters only for a
 * file yet to be made.
 */
#include "app/profile_path.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace app {

namespace {

namespace fs = std::filesystem;

// A bare "profile.db" has an empty parent, which access() would reject, so "." stands for the
// current folder.
fs::path folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

} // namespace

bool profileFolderWritable(const std::string& path) {
    // access() rather than the permission bits: it also answers for root, an immutable folder
    // (chattr +i) and a read-only mount.
    return ::access(folderOf(path).c_str(), W_OK | X_OK) == 0;
}

bool checkProfilePath(const std::string& path, std::string* error) {
    if (path == ":memory:") return true;
    if (path.empty()) {
        *error = "the profile path is empty";
        return false;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status)) {
        // Passes even in a read-only folder; Session::create then opens it read-only.
        if (fs::is_regular_file(status)) return true;
        *error = fmt::format("the profile '{}' is not a regular file{}; pass --profile with a file's path", path,
                             fs::is_directory(status) ? " (it is a folder)" : "");
        return false;
    }
    // status() follows links, so a dangling one looks missing; unchecked, the link's own folder
    // would be tested instead of its target's.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        *error = fmt::format("the profile '{}' is a symbolic link to nothing; pass --profile with a file's path", path);
        return false;
    }
    const fs::path folder = folderOf(path);
    if (!fs::is_directory(folder, ec)) {
        *error = fmt::format("cannot make the profile '{}': the folder '{}' does not exist", path, folder.string());
        return false;
    }
    if (!profileFolderWritable(path)) {
        *error = fmt::format("cannot make the profile '{}': the folder '{}' cannot be written", path, folder.string());
        return false;
    }
    return true;
}

} // namespace app
