/*
 * Writes output files through a temporary file that is renamed over the target, and tracks those
 * temporaries so they can be cleared at exit or after a crash. Each AtomicFile holds the per-name
 * recursive lock from target_lock for its whole life, and append_complete takes the same lock, so
 * writers of one name take turns. The constructor registers the temporary in openfiles; commit or
 * abandon unregisters it. remove_unfinished_files unlinks whatever is still registered, and
 * remove_abandoned_files removes "<target>.tmp<pid>" files whose process no longer runs.
 */
#include "common/atomicfile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
std::mutex openlock;
// Names of the temporaries of open AtomicFiles, guarded by openlock.
std::set<std::string> openfiles;

void register_open(const std::string& name) {
    std::lock_guard<std::mutex> guard(openlock);
    openfiles.insert(name);
}

// One lock per target name, kept for the life of the process.
std::recursive_mutex& target_lock(const std::string& name) {
    static std::mutex tablelock;
    // Entries are never erased, so the returned reference stays valid while another thread still
    // holds the lock.
    static std::map<std::string, std::unique_ptr<std::recursive_mutex>> locks;
    std::lock_guard<std::mutex> guard(tablelock);
    std::unique_ptr<std::recursive_mutex>& lock = locks[name];
    if (!lock) {
        lock = std::make_unique<std::recursive_mutex>();
    }
    return *lock;
}

void unregister_open(const std::string& name) {
    std::lock_guard<std::mutex> guard(openlock);
    openfiles.erase(name);
}
} // namespace

void remove_unfinished_files() {
    // Never block: the ending thread may be inside a writer.
    std::unique_lock<std::mutex> guard(openlock, std::try_to_lock);
    if (!guard.owns_lock()) {
        return;
    }
    for (const std::string& name : openfiles) {
        ::unlink(name.c_str());
    }
    openfiles.clear();
}

std::vector<std::string> remove_abandoned_files() {
    std::vector<std::string> removed;
    DIR* directory = ::opendir(".");
    if (directory == nullptr) {
        return removed;
    }
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        const std::size_t mark = name.rfind(".tmp");
        // Skips names that start with ".tmp" or have nothing after it; for "out.tmp1234", mark is
        // 3 and digits is "1234".
        if (mark == std::string::npos || mark == 0 || mark + 4 >= name.size()) {
            continue;
        }
        const std::string digits = name.substr(mark + 4);
        // At most nine digits keeps the value within a long for strtol.
        if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) {
            continue;
        }
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        struct stat status {};
        if (pid <= 0 || pid == self || ::stat(name.c_str(), &status) != 0 ||
            !S_ISREG(status.st_mode)) {
            continue;
        }
        // A process that still runs may be writing it right now.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
            continue;
        }
        if (::unlink(name.c_str()) == 0) {
            removed.push_back(name);
        }
    }
    ::closedir(directory);
    return removed;
}

// The lock is taken before fopen, so a second writer of the same name waits here.
AtomicFile::AtomicFile(const char* name) : turn(target_lock(name)), target(name) {
    temporary = target + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    stream = std::fopen(temporary.c_str(), "w");
    if (stream != nullptr) {
        register_open(temporary);
    }
}

AtomicFile::~AtomicFile() {
    abandon();
}

bool AtomicFile::commit() {
    if (stream == nullptr) {
        return false;
    }
    bool good = std::fflush(stream) == 0 && !std::ferror(stream);
    // The stream is closed even when the flush failed, and either failure counts against the
    // commit.
    good = (std::fclose(stream) == 0) && good;
    stream = nullptr;
    if (good && std::rename(temporary.c_str(), target.c_str()) == 0) {
        unregister_open(temporary);
        return true;
    }
    std::remove(temporary.c_str());
    unregister_open(temporary);
    return false;
}

void AtomicFile::abandon() {
    // After commit the stream is null, so the destructor's call does nothing.
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
        std::remove(temporary.c_str());
        unregister_open(temporary);
    }
}

bool append_complete(const char* name, const std::string& text) {
    // A recursive lock lets a thread that holds an AtomicFile of this name append without blocking
    // itself.
    std::lock_guard<std::recursive_mutex> turn(target_lock(name));
    FILE* stream = std::fopen(name, "a");
    if (stream == nullptr) {
        return false;
    }
    bool good = std::fseek(stream, 0, SEEK_END) == 0;
    // The length before the write, which the cut-back restores.
    const long previous = good ? std::ftell(stream) : -1;
    good = good && previous >= 0;
    good = good && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    good = good && std::fflush(stream) == 0;
    if (!good && previous >= 0) {
        // A full disk may have taken part of the text: give the file back its old length.
        if (::ftruncate(::fileno(stream), static_cast<off_t>(previous)) != 0) {
            good = false;
        }
    }
    good = (std::fclose(stream) == 0) && good;
    return good;
}
