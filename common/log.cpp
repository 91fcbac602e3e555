#include "common/log.h"

#include "common/atomicfile.h"
#include "common/runstate.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex loglock;
// The messages logged last, the newest at the back: a cause logged in several messages (the
// error line, then the values or the remedy) reaches standard error whole.
std::deque<std::string> lastmessages;
// Messages kept; a cause longer than this reaches standard error with its last lines.
constexpr std::size_t KEPT_MESSAGES = 16;
std::atomic<ExitNotice> exitnotice{nullptr};
// The log could not be written and standard error has said so: said once, as every later
// message would fail alike, until a project starts in a directory of its own.
std::atomic<bool> lostsaid{false};

bool append_text(const std::string& text, int flags) {
    int fd = ::open(LOGFILE, flags, 0644);
    if (fd < 0) {
        return false;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    int failure = 0;
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = errno;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        // A full disk loses the log without a word unless standard error says so: once, as
        // every later message would fail alike.
        if (!lostsaid.exchange(true)) {
            std::string line = std::string("noruk: the log 'boogie' cannot be written (") +
                               std::strerror(failure) + "): its messages are lost\n";
            ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
            (void)ignored;
        }
        return false;
    }
    return true;
}
} // namespace

bool boogie_truncate() {
    std::lock_guard<std::mutex> guard(loglock);
    lastmessages.clear();
    return append_text("", O_WRONLY | O_CREAT | O_TRUNC);
}

bool boogie_available() {
    int fd = ::open(LOGFILE, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

namespace {
// A message formatted whole, however long.
std::string formatted(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}
} // namespace

bool boogie_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    std::lock_guard<std::mutex> guard(loglock);
    // The message is kept for the end of the process also when the log has lost it: a run
    // that ends for want of disk then names its own cause on standard error, not the last
    // message that still reached the log.
    lastmessages.push_back(text);
    if (lastmessages.size() > KEPT_MESSAGES) {
        lastmessages.pop_front();
    }
    return append_text(text, O_WRONLY | O_CREAT | O_APPEND);
}

bool notice(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "noruk: %s\n", line);
    std::fflush(stderr);
    return boogie_printf("%s\n", line);
}

namespace {
std::mutex failurelock;
std::string failure;
} // namespace

bool calculation_failed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    {
        std::lock_guard<std::mutex> guard(failurelock);
        if (abortflag == 0 || failure.empty()) {
            std::string joined;
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find('\n', start);
                if (end == std::string::npos) {
                    end = text.size();
                }
                if (end > start) {
                    joined += (joined.empty() ? "" : "; ") + text.substr(start, end - start);
                }
                start = end + 1;
            }
            failure = joined;
        }
        abortflag = 1;
    }
    return boogie_printf("%s", text.c_str());
}

void clear_log_state() {
    {
        std::lock_guard<std::mutex> guard(loglock);
        lastmessages.clear();
    }
    lostsaid = false;
    clear_calculation_failure();
}

void clear_calculation_failure() {
    std::lock_guard<std::mutex> guard(failurelock);
    failure.clear();
    abortflag = 0;
}

std::string calculation_failure() {
    std::lock_guard<std::mutex> guard(failurelock);
    return failure;
}

void set_exit_notice(ExitNotice notice) {
    exitnotice.store(notice);
}

namespace {
// A message that opens the account of an error: its first line starts with "Error" or "Input
// error".
bool opens_error(const std::string& message) {
    return message.rfind("Error", 0) == 0 || message.rfind("Input error", 0) == 0;
}
} // namespace

std::string ending_cause(const std::deque<std::string>& messages) {
    if (messages.empty()) {
        return "";
    }
    // From the newest message that opens an error to the last one; the last message alone when
    // none of those kept opens one.
    std::size_t first = messages.size() - 1;
    for (std::size_t n = messages.size(); n-- > 0;) {
        if (opens_error(messages[n])) {
            first = n;
            break;
        }
    }
    std::string cause;
    for (std::size_t n = first; n < messages.size(); n++) {
        cause += messages[n];
        if (!cause.empty() && cause.back() != '\n' && n + 1 < messages.size()) {
            cause += '\n';
        }
    }
    return cause;
}

void noruk_exit(ExitStatus status) {
    const int code = exit_code(status);
    std::fflush(nullptr);
    remove_unfinished_files();
    if (code != 0) {
        std::string message;
        {
            // Never block here: the thread that ends the process may hold the lock.
            std::unique_lock<std::mutex> guard(loglock, std::try_to_lock);
            if (guard.owns_lock()) {
                message = ending_cause(lastmessages);
            }
        }
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
            message.pop_back();
        }
        // Some failures leave no log message (the log itself or control cannot be opened);
        // the status line then names the cause. The log message comes last, as it was logged.
        std::string status = status_of_step();
        std::string line = "noruk: exit " + std::to_string(code);
        if (!status.empty()) {
            line += " (status: " + status + ")";
        }
        if (!message.empty()) {
            line += ": " + message;
        }
        const std::string text = line;
        line += "\n";
        ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
        (void)ignored;
        // A second ending while the notice is up (another thread) ends without one.
        const ExitNotice notice = exitnotice.exchange(nullptr);
        if (notice != nullptr && (!status.empty() || !message.empty())) {
            notice(code, text);
        }
    }
    ::_exit(code);
}

void boogie_open_failure() {
    set_statustext("%s", LOG_OPEN_ERROR);
    noruk_exit(ExitStatus::file_access);
}

void require_boogie() {
    if (!boogie_available()) {
        boogie_open_failure();
    }
}
