// Plug-in libraries: shared libraries that supply optional physics (wall laws, vegetation
// sources, bed formulas, ...) through plain C functions of integers, doubles and pointers.
//
// A library is named without path or extension ("nearbound") and lives beside the running
// program as <name>.so: the directory of the executable, not the working directory of the
// project, so that every project run by one program sees the same physics. Once opened it
// stays open for the life of the process, as the field arrays do. The function types are
// declared in common/pluginapi.h, which the libraries compile against, so caller and library
// agree on every argument.
//
// The program opens every library at start-up (plugin_load) and, once the control file is read,
// reports those that are missing or incomplete: in one notice when the run selects none of them
// (a program built without them computes everything else), as an error when the run selects
// one, which then ends before any computation.
// Binding a function later (plugin_function) opens its library if it is not open yet. A
// library that cannot be opened, or that lacks a function, is a fault of the installation: at
// the binding the log gets one line naming the file (and the function), and the process ends
// with ExitStatus::project_data (code -1); when the log cannot be opened either, "cannot open
// file 'boogie' " goes into statustext and the process ends with code -3.
#pragma once

#include <string>

inline constexpr const char* PLUGIN_SUFFIX = ".so";

// Full path of the file of library `library`: the directory of the executable, the name and
// PLUGIN_SUFFIX.
std::string plugin_path(const char* library);

// Address of function `function` of plug-in library `library`; ends the process when either
// cannot be found (never returns null). Safe to call from several threads.
void* plugin_function(const char* library, const char* function);

// The same, typed by the function's declaration: plugin_bind<decltype(computeWallLaws)>(...).
template <class Function> Function* plugin_bind(const char* library, const char* function) {
    return reinterpret_cast<Function*>(plugin_function(library, function));
}

// Opens library `library` and looks up each of the functions, ending at the first null entry.
// Returns "" when all are there, else the log line that names the file and the loader's reason
// or the first missing function (the line with which plugin_function would end the run);
// `reason`, when given, receives the reason alone, without the file ("cannot open shared object
// file: No such file or directory", "no function computeWallLaws"). Safe to call from several
// threads; an opened library stays open.
std::string plugin_load(const char* library, const char* const* functions,
                        std::string* reason = nullptr);
