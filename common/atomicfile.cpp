#include "common/atomicfile.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/types.h>
#include <unistd.h>

namespace {
std::mutex openlock;
std::set<std::string> openfiles;

void register_open(const std::string& name) {
    std::lock_guard<std::mutex> guard(openlock);
    openfiles.insert(name);
}

// One lock per target name, kept for the life of the process.
std::recursive_mutex& target_lock(const std::string& name) {
    static std::mutex tablelock;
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
    if (stream != nullptr) {
        std::fclose(stream);
        stream = nullptr;
        std::remove(temporary.c_str());
        unregister_open(temporary);
    }
}

bool append_complete(const char* name, const std::string& text) {
    std::lock_guard<std::recursive_mutex> turn(target_lock(name));
    FILE* stream = std::fopen(name, "a");
    if (stream == nullptr) {
        return false;
    }
    bool good = std::fseek(stream, 0, SEEK_END) == 0;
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
