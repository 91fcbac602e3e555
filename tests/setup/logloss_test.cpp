// A run whose disk has no room left (0 to 2 KiB before the file-size limit) loses its log: it
// says so on standard error, ends with the status of a file that cannot be written, and names
// its own cause there (the file it could not write and why), not the last message that still
// reached the log.
#include "common/exitstatus.h"
#include "support/project.h"
#include "support/resultfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The last line of a text.
std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) {
        return "";
    }
    const std::size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - start - 1);
}

TEST(LogLost, RoomForNoLogIsSaidWithItsCause) {
    // KiB that the file-size limit leaves every file (bash's ulimit -f counts 1024 bytes);
    // SIGXFSZ is ignored, so a write beyond the limit fails with EFBIG as on a full disk.
    for (int kib : {0, 1, 2}) {
        SCOPED_TRACE(kib);
        ProjectDir project;
        copy_example("channel", "K 1 2 10000");
        // Standard error goes through a pipe, which no file-size limit touches; the status of
        // the program is what the subshell ends with.
        const int status = run_command("bash -c \"set -o pipefail; (trap '' XFSZ; ulimit -f " +
                                       std::to_string(kib) + "; exec " + NORUK_BATCH_EXE +
                                       " 2>&1 > /dev/null) | cat > stderr.txt\"");
        const std::string error = read_file("stderr.txt");
        EXPECT_EQ(status, shell_status(ExitStatus::file_access)) << error;
        EXPECT_TRUE(holds(error, "the log 'boogie' cannot be written (File too large)")) << error;
        // The exit line ends with the write that failed, as the program tried to log it.
        const std::string ending = last_line(error);
        EXPECT_EQ(ending.rfind("noruk: exit -3", 0), 0u) << error;
        EXPECT_TRUE(holds(ending.substr(ending.rfind(": ")), "(File too large)")) << error;
    }
}

} // namespace
