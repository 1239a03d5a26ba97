// Marks files immutable (chattr +i) for tests that need a store nobody can write, root included:
// permission bits do not stop root, and the flag also stops writes through files already open.
// Needs CAP_LINUX_IMMUTABLE and a file system with the flag (ext4, xfs, tmpfs, ...).
// Depends on Linux's FS_IOC_GETFLAGS / FS_IOC_SETFLAGS.
#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

// "" when done (or when the path does not exist), else why not.
inline std::string setImmutable(const std::string& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "" : path + ": " + std::strerror(errno);
    int flags = 0;
    std::string error;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = path + ": " + std::strerror(errno);
    } else {
        const int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0) error = path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return error;
}

// A store's folder and every file in it but SQLite's shared-memory index (-shm): that one is
// written through a memory map, where a refused write is a SIGBUS, not an error.
inline std::string setFolderImmutable(const std::string& dir, bool on) {
    std::error_code ec;
    if (!on) {
        std::string error = setImmutable(dir, false);
        if (!error.empty()) return error;
    }
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0) continue;
        std::string error = setImmutable(e.path().string(), on);
        if (!error.empty()) return error;
    }
    return on ? setImmutable(dir, true) : "";
}

}  // namespace testsupport
