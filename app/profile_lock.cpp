#include "app/profile_lock.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace app {

namespace {

// The owner's process id as written in the lock file; 0 when unreadable.
long ownerOf(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 ? pid : 0;
}

} // namespace

std::unique_ptr<ProfileLock> ProfileLock::acquire(const std::string& profilePath, std::string* error) {
    std::string path = profilePath + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool writable = fd >= 0;
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A read-only folder: the profile itself carries the lock (flock and SQLite's own locks do
        // not meet on Linux), and there is nothing to write the owner into.
        path = profilePath;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        if (errno == ENOENT) return std::make_unique<ProfileLock>(OpenKey{}, -1, ""); // nothing there to share
        *error = fmt::format("cannot lock the profile '{}': {}", profilePath, std::strerror(errno));
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        const long owner = writable ? ownerOf(fd) : 0;
        ::close(fd);
        if (why == EWOULDBLOCK)
            *error = fmt::format("the profile '{}' is in use by another Broadside{}; close that one first, or start "
                                 "this one with --profile to play on another profile",
                                 profilePath, owner > 0 ? fmt::format(" (process {})", owner) : std::string());
        else
            *error = fmt::format("cannot lock the profile '{}': {}", profilePath, std::strerror(why));
        return nullptr;
    }
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The owner's id is only for the message; the lock is what matters.
        }
    }
    return std::make_unique<ProfileLock>(OpenKey{}, fd, std::move(path));
}

ProfileLock::ProfileLock(OpenKey, int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

ProfileLock::~ProfileLock() {
    if (fd_ >= 0) ::close(fd_); // closing drops the lock; the file stays for the next game
}

} // namespace app
