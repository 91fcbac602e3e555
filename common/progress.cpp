#include "common/progress.h"

#include "common/control.h"
#include "common/runstate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {
using Clock = std::chrono::steady_clock;

struct Progress {
    bool started = false; // a calculation has begun since the process started
    bool running = false; // it has not ended yet
    bool timesteps = false;
    long limit = 0;
    const char* limitname = "K 1"; // the data set that sets the limit
    long done = 0;
    double steplength = 0.0;     // s, the time step at the start of a transient calculation
    double startsimulated = 0.0; // s, simulated time when the calculation began
    double simulated = 0.0;      // s, now
    Clock::time_point start{};
    double elapsed = 0.0; // s, wall time from the start to the last step (or the end)
};

std::mutex progresslock;
Progress progress;
// Scopes alive: only the outermost one writes.
int depth = 0;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string format_simulated(double seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g s", seconds);
    return text;
}
} // namespace

ProgressScope::ProgressScope(long limit, bool timesteps, const char* limitname) {
    std::lock_guard<std::mutex> guard(progresslock);
    owner = depth == 0;
    depth++;
    if (!owner) {
        return;
    }
    progress = Progress{};
    progress.started = true;
    progress.running = true;
    progress.timesteps = timesteps;
    progress.limit = limit;
    progress.limitname = limitname;
    progress.startsimulated = simtime;
    progress.simulated = simtime;
    progress.steplength = timesteps ? timestep : 0.0;
    progress.start = Clock::now();
}

ProgressScope::~ProgressScope() {
    std::lock_guard<std::mutex> guard(progresslock);
    depth--;
    if (owner) {
        progress.running = false;
        progress.elapsed = seconds_since(progress.start);
    }
}

void clear_progress() {
    std::lock_guard<std::mutex> guard(progresslock);
    if (depth == 0) {
        progress = Progress{};
    }
}

void ProgressScope::step(long done) {
    if (!owner) {
        return;
    }
    std::lock_guard<std::mutex> guard(progresslock);
    progress.done = done;
    progress.simulated = simtime;
    progress.elapsed = seconds_since(progress.start);
}

std::string wall_span(double seconds) {
    char text[48];
    const long whole = std::lround(std::max(seconds, 0.0));
    if (seconds < 10.0) {
        std::snprintf(text, sizeof text, "%.1f s", std::max(seconds, 0.0));
    } else if (whole < 60) {
        std::snprintf(text, sizeof text, "%ld s", whole);
    } else if (whole < 3600) {
        std::snprintf(text, sizeof text, "%ld min %ld s", whole / 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld h %ld min", whole / 3600, (whole % 3600) / 60);
    }
    return text;
}

std::string progress_line() {
    Progress now;
    {
        std::lock_guard<std::mutex> guard(progresslock);
        now = progress;
        if (now.running) {
            now.elapsed = seconds_since(now.start);
        }
    }
    if (!now.started) {
        return "";
    }
    std::string line = now.timesteps ? "Time step " : "Iteration ";
    line +=
        std::to_string(now.done) + " of " + std::to_string(now.limit) + " (" + now.limitname + ")";
    // The mean wall time of a step so far gives what the rest will take; a steady run may end
    // sooner, when its residual falls below F 211.
    const long left = now.limit - now.done;
    // The simulated end: from the mean step so far, or, before any step has advanced the time,
    // from the time step the calculation started with.
    double perstep = now.steplength;
    if (now.done > 0 && now.simulated > now.startsimulated) {
        perstep = (now.simulated - now.startsimulated) / static_cast<double>(now.done);
    }
    if (now.timesteps && perstep > 0.0) {
        line += ", " + format_simulated(now.simulated) + " of " +
                format_simulated(now.simulated + perstep * static_cast<double>(left)) +
                " simulated";
    }
    line += ", " + wall_span(now.elapsed) + " elapsed";
    if (now.running && now.done > 0 && left > 0) {
        const double rest = now.elapsed / static_cast<double>(now.done) * static_cast<double>(left);
        line += (now.timesteps ? ", about " : ", at most ") + wall_span(rest) + " left";
    }
    return line;
}
