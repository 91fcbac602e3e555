// Results reader: loads a results file back into the flow fields so that a calculation
// continues from it, with the face fluxes of the file (fluxinit = 1) instead of fluxes
// recomputed from the velocities.
//
// The file is scanned character by character for the capital of a record; every other
// character is skipped, so free text may stand anywhere as long as it holds none of the record
// capitals A to G and S. The records:
//   C nx ny nz                           grid sizes, which must be those of the run
//   G i j k  u v w k eps eddy f1 f2 f3 p  all ten values, as the writer writes them
//   F i j k  u v w k eps f1 f2 f3 p       no diffusivity column
//   E, D      as F for k >= 1; D also zeroes k and eps below 1e-20
//   B i j k  u v w k eps f1 f2 f3         pressure kept
//   A i j k  u v w p k eps                fluxes kept
//   S i j tau                            bed shear stress (N/m2)
// A record whose indices lie outside its range is read and ignored. The eddy viscosity
// (m2/s) follows the diffusivity column, eddy * 0.001 / Schmidt, or else k and epsilon,
// c_mu k^2 / (Schmidt eps); the bed shear stress of a column is that of the wall law from its
// bed cell (bed_shear: rho sqrt(c_mu) k with the models that carry k, the rough log law of the
// bed velocity with the others).
//
// A file that does not fit the run (a C record of other grid sizes, a value that no field can
// hold) is found by a first scan that stores nothing, so that a refused file leaves every field
// as it was: the window refuses its command and keeps what it held, step R ends the process.
#include "results/results.h"

#include "common/arrays.h"
#include "common/constants.h"
#include "common/control.h"
#include "common/grid.h"
#include "common/log.h"
#include "common/runstate.h"
#include "common/textfile.h"
#include "turbulence/turbulence.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Keeps a division by a vanishing epsilon finite.
constexpr double TINY_DISSIPATION = 1.0e-20;
// The D records zero k and epsilon below this.
constexpr double D_RECORD_FLOOR = 1.0e-20;
// Characters granted on top of the budget for the writer's text lines before the records
// (iteration, six residuals of up to 316 characters each in fixed notation, roughness, column
// heads): on a grid one cell wide and one layer deep they alone would use up the budget.
constexpr long long HEADER_CHARACTERS = 4096;

// The text of the file and the scan position, with the line number of the position kept up
// to date for the messages.
class ResultText {
  public:
    explicit ResultText(const std::string& content) : text(content) {}

    bool at_end() const { return position >= text.size(); }
    char next() { return text[position++]; }
    std::size_t where() const { return position; }

    // Line (from 1) of a position at or after the last one asked for.
    int line_of(std::size_t target) {
        for (; counted < target && counted < text.size(); counted++) {
            if (text[counted] == '\n') {
                line++;
            }
        }
        return line;
    }

    // Reads whole numbers and reals as formatted input does (leading white space skipped,
    // a sign and an exponent allowed). False at the first item that does not convert; the
    // scan then goes on from there.
    bool read_ints(long* values, int count) {
        for (int n = 0; n < count; n++) {
            const char* start = text.c_str() + position;
            char* end = nullptr;
            errno = 0;
            values[n] = std::strtol(start, &end, 10);
            if (end == start || errno == ERANGE || glued(end)) {
                return damaged(start);
            }
            position += static_cast<std::size_t>(end - start);
            itemsread++;
        }
        std::copy(values, values + std::min(count, 3), lastindex);
        return true;
    }

    // The numbers of the last whole numbers read: the node of the last value record.
    const long* last_index() const { return lastindex; }

    // A value that no flow field can have (not finite, or beyond FIELD_MAGNITUDE_LIMIT: the
    // square of a k of 1e308 is already infinite) refuses the file: it would pass into every
    // field of the next iteration, and the run could still end "converged". False then, with
    // the fault kept.
    bool read_reals(double* values, int count) {
        for (int n = 0; n < count; n++) {
            const char* start = text.c_str() + position;
            char* end = nullptr;
            values[n] = std::strtod(start, &end);
            if (end == start || glued(end)) {
                return damaged(start);
            }
            position += static_cast<std::size_t>(end - start);
            itemsread++;
            if (!physical_value(values[n])) {
                const char* number = skip_space(start);
                refuse(std::string(number, static_cast<std::size_t>(end - number)));
                return false;
            }
        }
        return true;
    }

    // Why the file cannot be read into the run, or empty.
    const std::string& fault() const { return refusal; }
    void refuse_grid(const long* sizes) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "result holds a grid of %ld x %ld x %ld lines (line %d), the control file "
                      "%d x %d x %d (G 1): a results file restarts only a run on its own grid",
                      sizes[0], sizes[1], sizes[2], line_of(position), xnumber, ynumber, znumber);
        refusal = line;
    }

    // A record starts at the letter at start: its numbers follow.
    void begin_record(std::size_t start) {
        itemsread = 0;
        recordline = line_of(start);
        recordstart = start;
    }

  private:
    // A number runs into a character that no number has ("0,5", "1O2.72"): not a number in
    // full, never the "0" or "1" in front of it.
    static bool glued(const char* end) {
        return *end != '\0' && std::isspace(static_cast<unsigned char>(*end)) == 0;
    }

    // The item at start does not read as a whole number. As the first item after a letter it
    // is free text behind a capital (a comment, a header): the scan goes on after the letter.
    // Behind numbers of the record already read, the record is cut short or damaged, and the
    // file is refused: a record that the scan passed over would leave its node with whatever
    // the field held, and a file made by hand would go on without it.
    bool damaged(const char* start) {
        const char* word = skip_space(start);
        if (itemsread == 0) {
            position += static_cast<std::size_t>(word - start);
            return false;
        }
        const char* wordend = word;
        while (*wordend != '\0' && std::isspace(static_cast<unsigned char>(*wordend)) == 0) {
            wordend++;
        }
        const std::string found(word, static_cast<std::size_t>(wordend - word));
        // The record ends with its line (or the file) before its numbers do: what follows is
        // the next record, whose letter names nothing of this one. The refusal names the
        // record that is cut, as its line stands.
        const bool lineended = std::find(start, word, '\n') != word;
        if (found.empty() || lineended) {
            const std::string record = record_text();
            refusal = file_rule_text(
                "result", recordline,
                found.empty() ? "(the end of the file)" : "(the end of the line)",
                "stands where number " + std::to_string(itemsread + 1) + " of the record " +
                    record + " should: the record is cut short after " + std::to_string(itemsread) +
                    " numbers" +
                    (found.empty() ? std::string() : " (the next line begins with " + found + ")"));
            return false;
        }
        refusal = file_rule_text("result", recordline, found,
                                 "stands where a number of the record of this line should: the "
                                 "record is cut short or damaged (a value ends at a blank)");
        return false;
    }

    // The line of the record being read, from its letter, as the file has it (its first
    // characters when it is long).
    std::string record_text() const {
        const std::size_t lineend = text.find('\n', recordstart);
        std::string line = text.substr(
            recordstart, (lineend == std::string::npos ? text.size() : lineend) - recordstart);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0) {
            line.pop_back();
        }
        constexpr std::size_t SHOWN = 60;
        return line.size() > SHOWN ? line.substr(0, SHOWN) + " ..." : line;
    }

    void refuse(const std::string& number) {
        refusal = "result, line " + std::to_string(line_of(position)) + ": value " + number +
                  " cannot be stored (not finite, or beyond its range)";
    }

    static const char* skip_space(const char* where) {
        while (*where != '\0' && std::isspace(static_cast<unsigned char>(*where))) {
            where++;
        }
        return where;
    }

    const std::string& text;
    std::size_t position = 0;
    std::size_t counted = 0;
    int line = 1;
    std::string refusal;
    long lastindex[3] = {0, 0, 0};
    int itemsread = 0;           // numbers of the current record read so far
    int recordline = 0;          // line of its letter
    std::size_t recordstart = 0; // position of its letter
};

std::string read_whole(FILE* stream) {
    std::string content;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        content.append(chunk, got);
    }
    return content;
}

bool in_range(long value, long low, long high) {
    return value >= low && value <= high;
}

// Node indices of the value records: i = 1..xnumber+1, j = 1..ynumber+1, k from lowk to
// znumber+1.
bool node_in_range(const long* index, long lowk) {
    return in_range(index[0], 1, xnumber + 1) && in_range(index[1], 1, ynumber + 1) &&
           in_range(index[2], lowk, znumber + 1);
}

double turbvisc_from(double kin, double eps) {
    return cmu * kin * kin / (schmidt * eps + TINY_DISSIPATION);
}

// The scan of one pass: whether it stores what it reads, the count of the value records, and
// whether the depth-averaged level (k = 0) and the levels of the three-dimensional grid carry
// flow.
struct Reading {
    bool store = false;
    long valuerecords = 0;
    bool depthaveraged = false;
    bool levels = false;
    long records = 0; // records whose numbers converted, in range or not, C and S included
    // Nodes k >= 1 given by a value record (every record kind gives those), i outermost.
    std::vector<bool> given;
};

long node_number(long i, long j, long k) {
    return ((i - 1) * (ynumber + 1) + (j - 1)) * (znumber + 1) + (k - 1);
}

void note_node(Reading& reading, const long* index) {
    if (index[2] >= 1 && !reading.given.empty()) {
        reading.given[static_cast<std::size_t>(node_number(index[0], index[1], index[2]))] = true;
    }
}

// A record carries flow when a velocity or a face flux is not zero.
void note_flow(Reading& reading, long k, const double* velocity, const double* flux) {
    const bool flowing =
        velocity[0] != 0.0 || velocity[1] != 0.0 || flux[0] != 0.0 || flux[1] != 0.0;
    if (k == 0) {
        reading.depthaveraged = reading.depthaveraged || flowing;
    } else if (k >= 2 && k <= znumber) {
        reading.levels = reading.levels || flowing;
    }
}

// Reads the record that starts after `letter`; false when its numbers do not convert or the
// record refuses the file (text.fault() then says why). A pass that does not store only
// counts.
bool read_record(ResultText& text, char letter, Reading& reading) {
    long index[3];
    double value[10];
    switch (letter) {
    case 'C': {
        if (!text.read_ints(index, 3)) {
            return false;
        }
        if (index[0] != xnumber || index[1] != ynumber || index[2] != znumber) {
            text.refuse_grid(index);
            return false;
        }
        return true;
    }
    case 'S': {
        if (!text.read_ints(index, 2) || !text.read_reals(value, 1)) {
            return false;
        }
        if (reading.store && in_range(index[0], 2, xnumber) && in_range(index[1], 1, ynumber)) {
            bedshear[index[0]][index[1]] = value[0];
        }
        return true;
    }
    case 'G': {
        if (!text.read_ints(index, 3) || !text.read_reals(value, 10)) {
            return false;
        }
        if (!node_in_range(index, 0)) {
            return true;
        }
        if (!reading.store) {
            reading.valuerecords++;
            return true;
        }
        long i = index[0], j = index[1], k = index[2];
        xvel[i][j][k] = value[0];
        yvel[i][j][k] = value[1];
        zvel[i][j][k] = value[2];
        kinen[i][j][k] = value[3];
        epsilon[i][j][k] = value[4];
        eddyvisc[i][j][k] = value[5];
        vertvisc[i][j][k] = value[5];
        turbvisc[i][j][k] = value[5] * 0.001 / schmidt;
        flow1[i][j][k] = value[6];
        flow2[i][j][k] = value[7];
        flow3[i][j][k] = value[8];
        pressure[i][j][k] = value[9];
        note_flow(reading, k, value, value + 6);
        reading.valuerecords++;
        return true;
    }
    case 'F':
    case 'E':
    case 'D':
    case 'B': {
        // B records end before the pressure, which keeps its value.
        const bool withpressure = letter != 'B';
        if (!text.read_ints(index, 3) || !text.read_reals(value, withpressure ? 9 : 8)) {
            return false;
        }
        if (!node_in_range(index, letter == 'F' ? 0 : 1)) {
            return true;
        }
        if (!reading.store) {
            reading.valuerecords++;
            return true;
        }
        if (letter == 'D') {
            // Written by a program that left tiny or negative turbulence: start from zero.
            value[3] = value[3] < D_RECORD_FLOOR ? 0.0 : value[3];
            value[4] = value[4] < D_RECORD_FLOOR ? 0.0 : value[4];
        }
        long i = index[0], j = index[1], k = index[2];
        xvel[i][j][k] = value[0];
        yvel[i][j][k] = value[1];
        zvel[i][j][k] = value[2];
        kinen[i][j][k] = value[3];
        epsilon[i][j][k] = value[4];
        turbvisc[i][j][k] = turbvisc_from(value[3], value[4]);
        flow1[i][j][k] = value[5];
        flow2[i][j][k] = value[6];
        flow3[i][j][k] = value[7];
        if (withpressure) {
            pressure[i][j][k] = value[8];
        }
        note_flow(reading, k, value, value + 5);
        reading.valuerecords++;
        return true;
    }
    case 'A': {
        // Pressure stands before k and epsilon in these records.
        if (!text.read_ints(index, 3) || !text.read_reals(value, 6)) {
            return false;
        }
        if (!node_in_range(index, 1)) {
            return true;
        }
        if (!reading.store) {
            reading.valuerecords++;
            return true;
        }
        long i = index[0], j = index[1], k = index[2];
        xvel[i][j][k] = value[0];
        yvel[i][j][k] = value[1];
        zvel[i][j][k] = value[2];
        pressure[i][j][k] = value[3];
        kinen[i][j][k] = value[4];
        epsilon[i][j][k] = value[5];
        turbvisc[i][j][k] = turbvisc_from(value[4], value[5]);
        reading.valuerecords++;
        return true;
    }
    default:
        return true;
    }
}

// read_record, with the count of the records that converted and the nodes they give.
bool read_counted(ResultText& text, char letter, Reading& reading) {
    const long before = reading.valuerecords;
    if (!read_record(text, letter, reading)) {
        return false;
    }
    reading.records++;
    if (reading.valuerecords > before) {
        note_node(reading, text.last_index());
    }
    return true;
}

bool is_record_letter(char c) {
    return (c >= 'A' && c <= 'G') || c == 'S';
}

// The face fluxes of a results file belong to the grid of the run that wrote it. The discharge
// through the inflow face that the file gives (kg/s), and the one that its inflow ghost
// velocities carry through the faces of this grid, agree when the grids agree; after a surface
// update of the writing run (this run starting from the start surface) they differ by the
// change of the face areas, and the file's fluxes no longer fit the cells: the next flow
// computation lays the ends and rebuilds the face fluxes on this grid (fluxrelay).
// The writer's grid read back from `xcyc` (step X) is the writer's grid to the precision of
// that file: its levels carry five decimals, so the bed and the surface of every line may
// each lie half a unit of the last, 5e-6 m, off, and the face areas of the inflow end by that
// share of the shallowest depth there (a few millionths on a metre of water). A surface that
// moved changes them by its own movement, millimetres to centimetres: a thousand times more.
constexpr double FLUX_FIT = 1e-6;
constexpr double XCYC_LEVEL_ROUNDING = 0.5e-5; // m

bool fluxes_fit_grid() {
    double file = 0.0;
    double ghosts = 0.0;
    double shallowest = INFINITY; // m, depth of the wet grid lines of the inflow end
    for (int j = 2; j <= ynumber; j++) {
        for (int k = 2; k <= znumber; k++) {
            file += flow1[1][j][k];
            ghosts += WATER_DENSITY * areai[1][j][k] *
                      (xvel[1][j][k] * normi[1][j][0] + yvel[1][j][k] * normi[1][j][1]);
        }
    }
    for (int j = 1; j <= ynumber; j++) {
        const double depth = zc[1][j][znumber] - zc[1][j][1];
        if (depth > 2.0 * XCYC_LEVEL_ROUNDING) {
            shallowest = std::min(shallowest, depth);
        }
    }
    const double fit = std::isfinite(shallowest)
                           ? std::max(FLUX_FIT, 2.0 * XCYC_LEVEL_ROUNDING / shallowest)
                           : FLUX_FIT;
    return std::fabs(file - ghosts) <= fit * std::max(std::fabs(file), std::fabs(ghosts));
}

// A file that the results writer wrote (its first line) holds a record for every node; one
// that holds fewer was cut short (a disk that filled, a copy broken off, a run that was ended
// while writing it), and continuing from it would mix its nodes with whatever the fields held.
// A file in which no record converts is no results file at all (empty, or binary). A file made
// by hand may give some nodes only: the run goes on with the count logged.
std::string completeness_fault(const std::string& content, const Reading& reading) {
    char line[320];
    if (reading.records == 0) {
        std::snprintf(line, sizeof line,
                      "result holds no record of a results file (%zu bytes): it is empty or not "
                      "a results file",
                      content.size());
        return line;
    }
    if (content.rfind(RESULT_FIRST_LINE, 0) != 0 || reading.given.empty()) {
        return "";
    }
    long missing = 0;
    long first = -1;
    for (std::size_t n = 0; n < reading.given.size(); n++) {
        if (!reading.given[n]) {
            missing++;
            first = first < 0 ? static_cast<long>(n) : first;
        }
    }
    if (missing == 0) {
        return "";
    }
    const long levels = znumber + 1;
    const long rows = ynumber + 1;
    const long i = first / (rows * levels) + 1;
    const long j = (first / levels) % rows + 1;
    const long k = first % levels + 1;
    long lines = 0;
    for (char c : content) {
        lines += c == '\n' ? 1 : 0;
    }
    std::snprintf(line, sizeof line,
                  "result is cut short: %ld of its %ld nodes (i, j, k >= 1) of the grid %d x %d x "
                  "%d have no record, the first node (%ld, %ld, %ld); the file ends after %ld "
                  "lines",
                  missing, static_cast<long>(reading.given.size()), xnumber, ynumber, znumber, i, j,
                  k, lines);
    return line;
}

// One pass over the text of a results file; the fault of the first record that refuses the
// file ends it, and is returned (empty when none refuses it).
std::string scan_result(const std::string& content, Reading& reading) {
    ResultText text(content);
    reading.given.assign(static_cast<std::size_t>(xnumber + 1) * (ynumber + 1) * (znumber + 1),
                         false);
    // A budget of characters examined for letters bounds the scan of a file that is not a
    // results file at all; the numbers read after a letter are not charged to it.
    const long long budget = 20LL * xnumber * ynumber * (znumber + 1) + HEADER_CHARACTERS;
    const long expected = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 2);
    long long examined = 0;
    while (examined < budget && !text.at_end()) {
        std::size_t start = text.where();
        char c = text.next();
        examined++;
        if (reading.valuerecords >= expected && c != '\n' &&
            !std::isprint(static_cast<unsigned char>(c))) {
            break; // whatever follows a complete file is not part of it
        }
        if (!is_record_letter(c)) {
            continue;
        }
        text.begin_record(start);
        if (!read_counted(text, c, reading)) {
            if (!text.fault().empty()) {
                return text.fault();
            }
            // A stray capital in free text, or a damaged record: its values stay as they were.
            if (reading.store) {
                boogie_printf("Warning: record %c in line %d of result does not convert; skipped\n",
                              c, text.line_of(start));
            }
        }
    }
    return completeness_fault(content, reading);
}

bool fields_allocated() {
    return xvel != nullptr && pressure != nullptr && eddyvisc != nullptr && bedshear != nullptr;
}

// The whole text of `result`; false when it cannot be opened.
bool read_result_text(std::string& content) {
    FILE* stream = open_text("result");
    if (stream == nullptr) {
        return false;
    }
    content = read_whole(stream);
    std::fclose(stream);
    return true;
}
} // namespace

std::string result_file_fault() {
    std::string content;
    if (!read_result_text(content)) {
        return "cannot open file 'result'";
    }
    Reading check;
    return fields_allocated() ? scan_result(content, check) : std::string();
}

void readres() {
    require_boogie();
    std::string content;
    if (!read_result_text(content)) {
        set_statustext("cannot open file 'result' ");
        boogie_printf(" cannot open file 'result' ");
        noruk_exit(ExitStatus::file_access);
    }
    set_steptext(" Readres-reading results ");
    boogie_printf(" In readres \n\n");

    if (!fields_allocated()) {
        // File > Read RESULT before the batch driver has built the grid: nowhere to read into.
        boogie_printf("readres: the flow field is not allocated yet, nothing read\n");
        readbusy = 0;
        return;
    }

    // The first pass stores nothing: a file that the run cannot take ends it with every
    // field as it was, and its cause as the last line of the log (and so on standard error).
    Reading check;
    const std::string fault = scan_result(content, check);
    if (!fault.empty()) {
        set_statustext(" Error in reading result file");
        boogie_printf(" Error in reading result file\n");
        boogie_printf("%s\n", fault.c_str());
        noruk_exit(ExitStatus::file_value);
    }
    Reading reading;
    reading.store = true;
    scan_result(content, reading);
    const long expected = static_cast<long>(xnumber + 1) * (ynumber + 1) * (znumber + 2);

    // Bed shear stress of every column from its bed cell by the wall law of the turbulence
    // model, as the flow gives it; an S record stays only at j = 1.
    for (int i = 1; i <= xnumber + 1; i++) {
        for (int j = 2; j <= ynumber; j++) {
            bedshear[i][j] = bed_shear(i, j);
        }
    }

    // A file of a three-dimensional run holds no depth-averaged flow at k = 0: a depth-averaged
    // run that follows starts from the depth means of its levels, as after a three-dimensional
    // run in the same process. A file whose level 0 carries flow starts it from that.
    if (reading.levels && !reading.depthaveraged) {
        levelflowdone = 1;
    } else if (reading.depthaveraged) {
        levelflowdone = 0;
    }
    // Said only where it holds: a three-dimensional run continues from the levels themselves.
    if (reading.levels && !reading.depthaveraged && twodim != 0) {
        boogie_printf("result holds no depth-averaged flow: a depth-averaged run starts from "
                      "the depth means of its levels\n");
    }
    // The flow read is a field of its own: what an earlier computation of the process carried
    // through its iterations does not belong to it.
    clear_carried_coefficients();
    resultread = 1;
    set_statustext_done(" Have finished reading 'result'");
    fluxinit = 1;
    readbusy = 0;
    boogie_printf("Have read %ld cells from result file\n", reading.valuerecords);
    if (reading.valuerecords != expected) {
        boogie_printf("Warning: may not have read correct number of data sets from result\tfile\n");
    }
    fluxrelay = fluxes_fit_grid() ? 0 : 1;
    if (fluxrelay == 1) {
        notice("result was written on another grid (the water surface of the run that wrote it "
               "had moved): its velocities, pressure, k and epsilon are kept, the inflow and "
               "outflow are laid and the face fluxes rebuilt on this grid; read koosurf and "
               "xcyc first (step X) to continue on the writer's grid");
    }
}
