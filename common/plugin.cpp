#include "common/plugin.h"

#include "common/log.h"
#include "common/runstate.h"

#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex pluginlock;
// Open libraries by name; handles are never closed, since the program may hold addresses of
// their functions until it ends.
std::map<std::string, void*> libraries;

std::string executable_directory() {
    std::string target(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return ".";
    }
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : target.substr(0, slash);
}

constexpr const char* CANNOT_LOAD = "Error: cannot load plug-in library %s: %s\n";
constexpr const char* NO_FUNCTION = "Error: plug-in library %s has no function %s\n";

std::string format_line(const char* format, const std::string& path, const char* detail) {
    const int length = std::snprintf(nullptr, 0, format, path.c_str(), detail);
    std::string line(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(line.data(), line.size() + 1, format, path.c_str(), detail);
    return line;
}

// The log line, the status line naming the library, and the end of the process.
[[noreturn]] void plugin_failure(const char* library, const std::string& line) {
    if (!boogie_printf("%s", line.c_str())) {
        boogie_open_failure();
    }
    set_statustext("Error in plug-in library %s%s", library, PLUGIN_SUFFIX);
    noruk_exit(ExitStatus::project_data);
}

// The loader's reason without the path of the file, which it names first.
std::string short_reason(const std::string& path, const char* reason) {
    const std::string text = reason != nullptr ? reason : "unknown reason";
    const std::string prefix = path + ": ";
    return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

// The handle of the library, opened now if it is not open yet; null with the report line and
// the reason when it cannot be opened.
void* open_library(const char* library, std::string& failure, std::string& reason) {
    const auto found = libraries.find(library);
    if (found != libraries.end()) {
        return found->second;
    }
    const std::string path = plugin_path(library);
    // Resolve every symbol now: a library that cannot work is reported here, not in the
    // middle of a computation.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        failure = format_line(CANNOT_LOAD, path, error != nullptr ? error : "unknown reason");
        reason = short_reason(path, error);
        return nullptr;
    }
    libraries.emplace(library, handle);
    return handle;
}

// The address of the function, null with the report line and the reason when it is not there.
void* find_function(void* handle, const char* library, const char* function, std::string& failure,
                    std::string& reason) {
    ::dlerror();
    void* address = ::dlsym(handle, function);
    if (address == nullptr) {
        failure = format_line(NO_FUNCTION, plugin_path(library), function);
        reason = std::string("no function ") + function;
    }
    return address;
}

} // namespace

std::string plugin_path(const char* library) {
    return executable_directory() + "/" + library + PLUGIN_SUFFIX;
}

void* plugin_function(const char* library, const char* function) {
    std::lock_guard<std::mutex> guard(pluginlock);
    std::string failure;
    std::string reason;
    void* handle = open_library(library, failure, reason);
    void* address =
        handle != nullptr ? find_function(handle, library, function, failure, reason) : nullptr;
    if (address == nullptr) {
        plugin_failure(library, failure);
    }
    return address;
}

std::string plugin_load(const char* library, const char* const* functions, std::string* reason) {
    std::lock_guard<std::mutex> guard(pluginlock);
    std::string failure;
    std::string why;
    void* handle = open_library(library, failure, why);
    for (const char* const* function = functions; handle != nullptr && *function != nullptr;
         function++) {
        if (find_function(handle, library, *function, failure, why) == nullptr) {
            break;
        }
    }
    if (reason != nullptr) {
        *reason = why;
    }
    return failure;
}
