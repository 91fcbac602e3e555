// Progress of the running calculation against its end, for the progress line of noruk-batch
// and the text view of the window: what the calculation counts (the outer iterations of a
// steady flow, or the time steps of a transient flow, of a bed-change loop or of the
// water-quality loop), how many it has made of its limit (K 1), the simulated time of a
// transient run against the time it will reach, the wall time since it began and, from the
// mean time of a step so far, the time it still needs.
//
// The outermost calculation owns the line: a flow computation that a bed-change loop runs as
// its flow step keeps the loop's line. A ProgressScope lives as long as its calculation.
#pragma once

#include <string>

class ProgressScope {
  public:
    // limit: iterations or time steps the calculation makes at most, as the data set limitname
    // gives it; timesteps: it counts time steps of a transient run (the simulated time is
    // shown) rather than steady iterations.
    ProgressScope(long limit, bool timesteps, const char* limitname = "K 1");
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // done iterations or steps have been completed (the simulated time is read from simtime).
    void step(long done);

  private:
    bool owner;
};

// The line of the running calculation, or of the last one when none runs (then with the wall
// time it took and no time left); empty before the first.
//   "Iteration 120 of 5000 (K 1), 42 s elapsed, at most 28 min 5 s left"
//   "Time step 40 of 400 (K 1), 20 s of 200 s simulated, 42 s elapsed, about 7 min 1 s left"
std::string progress_line();

// Forgets the last calculation, as a new project starts: the line is empty until the project's
// first calculation begins, not that of the project before. A calculation still running keeps
// its line.
void clear_progress();

// A span of wall time as a person reads it: "42 s", "7 min 1 s", "2 h 5 min".
std::string wall_span(double seconds);
