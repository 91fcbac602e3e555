// The run log "boogie" and the one way the process ends.
//
// kread truncates the log once per process; every other writer appends. Each message is
// formatted first and written with a single append, so a line is never split between threads.
// A routine that reports to the log asks for it first (require_boogie): a log that cannot be
// opened puts "cannot open file 'boogie' " into statustext and ends the process with the status
// of a file that cannot be written, whichever routine finds it. No routine skips its work, or
// goes on without its account, for want of the log.
#pragma once

#include "common/exitstatus.h"

#include <deque>
#include <string>

inline constexpr const char* LOGFILE = "boogie";
inline constexpr const char* LOG_OPEN_ERROR = "cannot open file 'boogie' ";

// Creates the log empty. False when it cannot be created.
bool boogie_truncate();

// True when the log can be opened for appending.
bool boogie_available();

// Appends one formatted message. False (nothing written) when the log cannot be opened.
bool boogie_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Something the program did that the user did not ask for, or a run that ended short of its
// goal without failing: one line (no line end in the format) appended to the log and written to
// standard error behind "noruk: ", so that a user who reads neither is never left guessing.
// Returns false when the log cannot be opened (the line still reaches standard error).
bool notice(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A calculation failed: divergence, a continuity error, a bad centre coefficient, a value that
// is not a number. The message (one or more lines, each ending in "\n") goes to the log,
// abortflag is set, and the first failure since the flag was last cleared is kept, so that the
// end of a run can name its cause as the log has it. False when the log cannot be opened (the
// flag is set and the failure kept all the same).
bool calculation_failed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A calculation starts afresh: abortflag and the failure kept are cleared.
void clear_calculation_failure();
// A project starts: the messages kept for the cause of an ending, the failure kept and the
// notice of a log that cannot be written belong to the project before, whose log this is not.
void clear_log_state();
// The failure kept, its lines joined by "; ", or empty.
std::string calculation_failure();

// The cause that ends a process, from the messages logged last (oldest first): the messages
// from the newest one whose text starts with "Error" or "Input error" to the last, or the last
// message alone when none does. A cause logged in several messages reaches standard error
// whole.
std::string ending_cause(const std::deque<std::string>& messages);

// Ends the process: flushes every open stream, copies the cause that the log gave last
// (ending_cause) and the status
// line to standard error when the status is not `done`, and ends with _exit of the status's code
// (common/exitstatus.h, the one table of them). The parent sees code & 0xFF. The status line
// is shown only while it tells of the step under way (status_of_step): one left by a step that
// has ended would name a cause that is not this one.
[[noreturn]] void noruk_exit(ExitStatus status);

// A program with a window shows why it ends: when an ending with a code other than 0 names a
// cause, noruk_exit hands the line it wrote to standard error to this notice before the process
// ends (the notice returns once the user has read it, or never returns and ends the process
// itself with the code). It is called at most once; null (the start) shows nothing.
using ExitNotice = void (*)(int code, const std::string& text);
void set_exit_notice(ExitNotice notice);

// A routine that reports to the log: when the log cannot be opened for appending, the status
// text says so and the process ends (ExitStatus::file_access); otherwise it returns at once.
void require_boogie();
// A report that could not be appended to the log: the same ending.
[[noreturn]] void boogie_open_failure();
