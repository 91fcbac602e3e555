#include "common/runstate.h"

#include "common/arrays.h"
#include "common/control.h"
#include "common/equation.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>

std::atomic<int> WaterBusy{0};
std::atomic<int> SedimentBusy{0};
std::atomic<int> bedchangestep{0};
std::atomic<int> goodgridrestored{0};
std::atomic<int> WqBusy{0};
std::atomic<int> writebusy{0};
std::atomic<int> readbusy{0};
std::atomic<int> gridready{0};
std::atomic<int> GridChanged{0};
std::atomic<int> PauseFlag{0};
std::atomic<int> abortflag{0};
std::atomic<int> depthaveragedflow{0};

bool depth_averaged_flow() {
    return twodim == 1 || depthaveragedflow == 1;
}
std::atomic<int> levelflowdone{0};
std::atomic<int> resultread{0};
std::atomic<int> suspinitdone{0};
std::atomic<long> IterCount{0};
double simtime = 0.0;
int sedsize = 0;
int sedstep = 0;
double ActiveThickness = 0.0;
double limitermax = 0.0;

namespace {
std::mutex claimlock;
std::mutex statuslock;
char statustext[STATUSTEXT_SIZE] = "";
char steptext[STEPTEXT_SIZE] = "";
char valuetext[VALUETEXT_SIZE] = "";
char endingtext[ENDINGTEXT_SIZE] = "";
std::atomic<long> claims{0};
std::atomic<long> endings{0};
// The status line was written before the step under way began.
bool statusstale = false;
// Round of the batch driver's sequence that the calling thread carries out; 0 in the threads
// of the window's calculations, which are runs of their own.
thread_local int timeoround = 0;
// timeo holds the lines of the batch driver's current round.
std::atomic<bool> timeobegun{false};

void write_bounded(char* text, std::size_t size, const char* format, va_list args) {
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    std::size_t length = std::strlen(line);
    if (length >= size) {
        length = size - 1;
    }
    std::lock_guard<std::mutex> guard(statuslock);
    std::memcpy(text, line, length);
    text[length] = '\0';
}
} // namespace

void timeo_round(int round) {
    timeoround = round;
    timeobegun = false;
}

bool begin_timeo() {
    const bool ofround = timeoround > 0;
    if (ofround && timeobegun) {
        return true; // an earlier step of the round wrote its lines: they stay
    }
    FILE* timeo = std::fopen("timeo", "w");
    if (timeo == nullptr) {
        return false;
    }
    std::fclose(timeo);
    // A window's run leaves a file that the next step of a round must begin afresh.
    timeobegun = ofround;
    return true;
}

bool timeo_line_wanted(const MonitorSet& set, bool waterquality) {
    bool own = false;
    bool other = false;
    for (int p = 0; p < std::min(set.npoints, MONITOR_POINTS); p++) {
        const char letter = set.letter[p];
        const bool component = letter != '\0' && std::strchr("qQL", letter) != nullptr;
        const bool flow = letter != '\0' && std::strchr("uvwpkedtzc", letter) != nullptr;
        if (component || flow) {
            (component == waterquality ? own : other) = true;
        }
    }
    return own || !other;
}

bool is_multiple(long count, long interval) {
    if (interval == 0) {
        return false;
    }
    return std::fabs(std::fmod(static_cast<double>(count), static_cast<double>(interval))) < 0.001;
}

bool calculation_running() {
    return WaterBusy != 0 || SedimentBusy != 0 || WqBusy != 0;
}

bool claim_calculation(std::atomic<int>& busyflag) {
    std::lock_guard<std::mutex> guard(claimlock);
    if (calculation_running()) {
        return false;
    }
    busyflag = 1;
    claims++;
    std::lock_guard<std::mutex> textguard(statuslock);
    endingtext[0] = '\0';
    return true;
}

long claimed_calculations() {
    return claims.load();
}

namespace {
// The status line and whether it already tells of an earlier step (a step that ended well).
void write_status(bool stale, const char* format, va_list args) {
    write_bounded(statustext, sizeof statustext, format, args);
    std::lock_guard<std::mutex> guard(statuslock);
    statusstale = stale;
}
} // namespace

void set_statustext(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_status(false, format, args);
    va_end(args);
}

void set_statustext_done(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_status(true, format, args);
    va_end(args);
}

void statustext_stale() {
    std::lock_guard<std::mutex> guard(statuslock);
    statusstale = true;
}

std::string status_of_step() {
    std::lock_guard<std::mutex> guard(statuslock);
    return statusstale ? std::string() : std::string(statustext);
}

void set_steptext(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_bounded(steptext, sizeof steptext, format, args);
    va_end(args);
}

void set_valuetext(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_bounded(valuetext, sizeof valuetext, format, args);
    va_end(args);
}

void set_endingtext(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_bounded(endingtext, sizeof endingtext, format, args);
    va_end(args);
    endings++;
}

long calculation_endings() {
    return endings.load();
}

std::string get_endingtext() {
    std::lock_guard<std::mutex> guard(statuslock);
    return endingtext;
}

std::string get_statustext() {
    std::lock_guard<std::mutex> guard(statuslock);
    return statustext;
}

std::string get_steptext() {
    std::lock_guard<std::mutex> guard(statuslock);
    return steptext;
}

std::string get_valuetext() {
    std::lock_guard<std::mutex> guard(statuslock);
    return valuetext;
}

long itertotal = 0;
long extraiter = 0;
int F143count = 0;
int storedsteps = 0;
bool facelevelstored = false;

void clear_run_state() {
    readbusy = 0;
    writebusy = 0;
    WaterBusy = 0;
    SedimentBusy = 0;
    WqBusy = 0;
    gridready = 0;
    GridChanged = 0;
    abortflag = 0;
    suspinitdone = 0;
    bedchangestep = 0;
    goodgridrestored = 0;
    depthaveragedflow = 0;
    levelflowdone = 0;
    resultread = 0;
    IterCount = 0;
    simtime = 0.0;
    sedsize = 0;
    sedstep = 0;
    ActiveThickness = 0.0;
    limitermax = 0.0;
    itertotal = 0;
    extraiter = 0;
    F143count = 0;
    storedsteps = 0;
    facelevelstored = false;
    timeobegun = false;
    // The residuals of the last solve of each equation: a run that does not solve an equation
    // (no turbulence equation with F 24 2, no w with the depth-averaged flow) shows 0 for it in
    // its result and its convergence test, not the value an earlier run left.
    std::fill(std::begin(residual), std::end(residual), 0.0);
    {
        std::lock_guard<std::mutex> guard(statuslock);
        statustext[0] = '\0';
        steptext[0] = '\0';
        valuetext[0] = '\0';
        endingtext[0] = '\0';
        statusstale = false;
    }
}
