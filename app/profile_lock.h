#pragma once
#include <memory>
#include <string>

namespace app {

// One game per profile: an advisory lock (flock) on "<profile>.lock" beside the profile, held for the
// life of the object. The kernel drops it when the process ends in any way, SIGKILL included, so a
// crashed game never locks the player out. The lock file holds the owner's process id, for the
// message a second game gives.
class ProfileLock {
    struct OpenKey {}; // only acquire() constructs

public:
    // Takes the lock for the profile at `profilePath`; nullptr with `error` when another process
    // holds it (or it cannot be taken at all). A folder where no lock file can be made (read-only)
    // locks the profile file itself, read-only, so two games still cannot share it.
    static std::unique_ptr<ProfileLock> acquire(const std::string& profilePath, std::string* error);

    ProfileLock(OpenKey, int fd, std::string path);
    ~ProfileLock();
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;

    const std::string& path() const { return path_; } // the file locked

private:
    int fd_ = -1;      // the locked file, open for the object's life
    std::string path_; // its path
};

} // namespace app
