#include "common/plugin.h"

#include "common/log.h"
#include "common/runstate.h"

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

// One log line (format with the file and the detail), the status line naming the library, and
// the end of the process.
[[noreturn]] void plugin_failure(const char* library, const char* format, const std::string& path,
                                 const char* detail) {
    if (!boogie_printf(format, path.c_str(), detail)) {
        boogie_open_failure(-3);
    }
    set_statustext("Error in plug-in library %s%s", library, PLUGIN_SUFFIX);
    noruk_exit(PLUGIN_MISSING_EXIT);
}

void* open_library(const char* library) {
    const auto found = libraries.find(library);
    if (found != libraries.end()) {
        return found->second;
    }
    const std::string path = plugin_path(library);
    // Resolve every symbol now: a library that cannot work is reported here, not in the
    // middle of a computation.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        plugin_failure(library, "Error: cannot load plug-in library %s: %s\n", path,
                       reason != nullptr ? reason : "unknown reason");
    }
    libraries.emplace(library, handle);
    return handle;
}

} // namespace

std::string plugin_path(const char* library) {
    return executable_directory() + "/" + library + PLUGIN_SUFFIX;
}

void* plugin_function(const char* library, const char* function) {
    std::lock_guard<std::mutex> guard(pluginlock);
    void* handle = open_library(library);
    ::dlerror();
    void* address = ::dlsym(handle, function);
    if (address == nullptr) {
        plugin_failure(library, "Error: plug-in library %s has no function %s\n",
                       plugin_path(library), function);
    }
    return address;
}
