// noruk-fuzz: runs noruk-batch on broken projects made by deterministic mutation of the bundled
// example projects and of the files that the program writes and reads back, and fails on
//   - a report of AddressSanitizer or UndefinedBehaviorSanitizer (the program is meant to be the
//     sanitizer build),
//   - a run ended by a signal,
//   - a run that outlasts its time limit (a hang, or an iteration that no longer ends),
//   - exit status 0 with a number that is not finite in a file the run wrote.
// Any other end is an accepted answer to bad input: the reader's message and exit code, or a
// calculation reported as failed.
//
// Run r is made from a pseudo-random stream seeded by (seed, r) alone, so one run can be
// repeated on its own (--first r --runs 1) whatever the job count. Projects are short: a few
// outer iterations or time steps on the small example grids.
//
//   noruk-fuzz --batch PATH --examples DIR --work DIR [--runs N] [--first R] [--seed S]
//              [--jobs J] [--timeout SECONDS]
//
// The work directory gets one seed project per variant and, for every finding, the project of
// the run as it was before the run (findings/run-R) with a line in findings/summary.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- Deterministic pseudo-random numbers (splitmix64) ----
class Random {
  public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0..count-1
    std::size_t below(std::size_t count) { return count == 0 ? 0 : next() % count; }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }
    template <class T> const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

  private:
    std::uint64_t state;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

// ---- Project variants: which files a run reads back, and the step letters that read them ----

// Replaces the data set that starts with key (for example "F 2 ") or appends it.
std::string with_dataset(const std::string& control, const std::string& key,
                         const std::string& line) {
    std::vector<std::string> lines = split_lines(control);
    bool replaced = false;
    for (std::string& existing : lines) {
        if (existing.compare(0, key.size(), key) == 0) {
            existing = line;
            replaced = true;
        }
    }
    if (!replaced) {
        lines.push_back(line);
    }
    return join_lines(lines);
}

struct Variant {
    const char* name;
    const char* example;               // folder under the examples
    std::vector<std::string> limits;   // its iteration limits: set, and appended after mutation
    std::vector<std::string> datasets; // further lines set in its control file
    std::vector<std::string> readback; // files of the seed run given to the mutated runs
    const char* seedsteps;             // F 2 of the seed run that writes them
};

// A short run: few outer iterations (or time steps), then the results written.
// The iteration limits (outer iterations or time steps, inner iterations, solver sweeps,
// bed-composition passes) keep every run short; a mutation of them is overridden. A limit is
// a request of the user, not a fault of the program, so no run is allowed to ask for millions.
const std::vector<Variant>& variants() {
    static const std::vector<Variant> table = {
        {"flow3d",
         "channel",
         {"K 1 4 10000", "F 33 1e-20 1", "F 59 10"},
         {"F 2  WM"},
         {},
         "F 2  WM"},
        {"flow2d",
         "channel2d",
         {"K 1 4 100000", "F 33 1e-20 1", "F 59 10"},
         {"F 2  WM"},
         {},
         "F 2  WM"},
        {"restart3d",
         "channel",
         {"K 1 3 10000", "F 33 1e-20 1", "F 59 10"},
         {"F 2  RWM"},
         {"result"},
         "F 2  WM"},
        {"grid3d",
         "channel",
         // The level moved by continuity (F 36 1) needs a time step: three steps of 0.1 s,
         // which the surface wave of the example's grid allows.
         {"K 1 3 10000", "F 33 0.1 1", "F 59 10"},
         // The surface moved every iteration (F 36 1) is unstable on the example's coarse
         // grid with the example's fast solver settings; the seed run that writes koosurf and
         // xcyc takes the program's cautious defaults, so the mutated runs read a sound grid.
         {"F 2  XWM", "F 36 1", "K 3 0.8 0.8 0.8 0.2 0.5 0.5", "K 4 1 1 1 5 1 1",
          "K 5 0 0 0 0 0 0"},
         {"koosurf", "xcyc"},
         "F 2  WM"},
        {"restart2d",
         "channel2d",
         {"K 1 3 100000", "F 33 1e-20 1", "F 59 10"},
         {"F 2  RWM"},
         {"result"},
         "F 2  WM"},
        {"transient",
         "channel",
         {"K 1 3 10000", "F 33 2.0 2", "F 59 10"},
         {"F 2  WM"},
         {"timei"},
         "F 2  WM"},
        {"porous",
         "channel",
         {"K 1 3 10000", "F 33 1e-20 1", "F 59 10"},
         {"F 2  WM", "F 7 P"},
         {"porosity"},
         "F 2  WM"},
        {"sediment",
         "channel",
         {"K 1 3 10000", "F 33 20.0 2", "F 4 0.5 5 0.00001", "F 59 10"},
         {"F 2  WISM", "F 37 1", "F 26 0.6", "S 1 0.0003 0.03", "I 1 0.0005", "N 0 1 1.0",
          "B 0 0 0 0 0"},
         {"conres"},
         "F 2  WISM"},
        {"bedlog",
         "channel",
         {"K 1 3 10000", "F 33 1e-20 1", "F 4 0.5 5 0.00001", "F 59 10"},
         {"F 2  WISBM", "S 1 0.0003 0.03", "I 1 0.0005", "N 0 1 1.0", "B 0 0 0 0 0"},
         {"loggfil.pre"},
         "F 2  WISB"},
    };
    return table;
}

// Files that the seed runs do not write: made here in the layouts the readers take.
std::string timei_text() {
    return "I 0.0 1.5 1.5 -1 -1\n"
           "I 10.0 1.5 1.5 -1 -1\n"
           "I 1000.0 1.6 1.6 -1 -1\n"
           "O 0.0 3\n"
           "u 5 3 3\n"
           "p 10 4 2\n"
           "z 2 2 2\n";
}

std::string porosity_text(int sections, int points) {
    std::string text;
    for (int i = 2; i <= sections; i += 3) {
        for (int j = 2; j <= points; j++) {
            text += "P " + std::to_string(i) + " " + std::to_string(j) +
                    " -0.5 -0.2 0.0 0.05 0.35 0.36 0.38 0.4\n";
        }
    }
    return text;
}

// ---- Mutations of a text file ----

const std::vector<std::string>& odd_numbers() {
    static const std::vector<std::string> values = {"0",
                                                    "-1",
                                                    "1",
                                                    "2",
                                                    "-2147483648",
                                                    "2147483647",
                                                    "2147483648",
                                                    "-2147483649",
                                                    "4294967297",
                                                    "99999999999999999999",
                                                    "nan",
                                                    "-nan",
                                                    "inf",
                                                    "-inf",
                                                    "1e309",
                                                    "-1e309",
                                                    "1e308",
                                                    "-1e308",
                                                    "1e-320",
                                                    "1e15",
                                                    "-1e15",
                                                    "1e30",
                                                    "-0",
                                                    "0.5",
                                                    "-0.5",
                                                    "3",
                                                    "100",
                                                    "-100",
                                                    "1e-30",
                                                    "x",
                                                    ""};
    return values;
}

// Data sets added to a control file with odd values: every key of the reader.
const std::vector<std::string>& added_datasets() {
    static const std::vector<std::string> lines = {"B # 1 2 2 3",
                                                   "G 1 # 7 6 1",
                                                   "G 2 # 3 2 4",
                                                   "G 3 0 # 50 75 90 100",
                                                   "G 6 # 3 3 1 0.1",
                                                   "G 7 0 1 2 # 2 6 0 0 1.5 0 0 0",
                                                   "G 8 4 11 6 10 1 8 # 1 0.5",
                                                   "G 10 2 5 2 5 2 5 #",
                                                   "G 13 0 # 5 2 4 2 4",
                                                   "G 16 2 # 2 5 0 # 30 55 80 100",
                                                   "G 20 1 3 2 4 2 4 1 #",
                                                   "G 23 2 # 2 4 3",
                                                   "G 24 1 u # 0",
                                                   "G 40 2 0 # 1 10",
                                                   "F 4 # 500 1e-5",
                                                   "F 12 #",
                                                   "F 16 #",
                                                   "F 21 #",
                                                   "F 24 #",
                                                   "F 28 1 2 # 1.0",
                                                   "F 33 # 2",
                                                   "F 36 #",
                                                   "F 53 # 100 1 1",
                                                   "F 59 #",
                                                   "F 81 #",
                                                   "F 174 # 1 0 0",
                                                   "F 174 0 # 0 0",
                                                   "F 200 1 # 0.01",
                                                   "F 206 #",
                                                   "F 211 #",
                                                   "F 286 #",
                                                   "F 131 # 0.1",
                                                   "F 199 #",
                                                   "K 1 # 100",
                                                   "K 3 # 0.5 0.5 0.8 0.5 0.5",
                                                   "K 4 # 1 1 1 1 1",
                                                   "K 6 # 0 0 0 0 0",
                                                   "W 1 # 1.5 1.0",
                                                   "W 2 2 1 #",
                                                   "W 3 1 # 3",
                                                   "W 4 1 2 3 # 4 5 6",
                                                   "W 5 1 # 30",
                                                   "W 6 # 2",
                                                   "W 7 1 # 2 0.5 0.5",
                                                   "H 1 1 # 2 3",
                                                   "I # 0.001",
                                                   "L 2 # 1",
                                                   "N 0 # 0.5",
                                                   "Q 0 #",
                                                   "S # 0.001 0.1",
                                                   "P 3 # 3 2 1",
                                                   "P 10 #"};
    return lines;
}

struct Token {
    std::size_t start;
    std::size_t length;
};

// Numbers of the text: runs of characters that start a number.
std::vector<Token> number_tokens(const std::string& text) {
    std::vector<Token> tokens;
    std::size_t n = 0;
    while (n < text.size()) {
        const char c = text[n];
        const bool starts = std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
        if (!starts) {
            n++;
            continue;
        }
        std::size_t end = n;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) {
            end++;
        }
        tokens.push_back({n, end - n});
        n = end;
    }
    return tokens;
}

std::string mutate_text(std::string text, Random& random, bool control) {
    const int operations = 1 + static_cast<int>(random.below(3));
    for (int op = 0; op < operations; op++) {
        std::vector<std::string> lines = split_lines(text);
        switch (random.below(control ? 8 : 7)) {
        case 0:
        case 1:
        case 2: { // a number replaced by an odd one
            std::vector<Token> tokens = number_tokens(text);
            if (!tokens.empty()) {
                const Token& token = random.pick(tokens);
                text.replace(token.start, token.length, random.pick(odd_numbers()));
            }
            break;
        }
        case 3: // a line removed
            if (!lines.empty()) {
                lines.erase(lines.begin() + static_cast<long>(random.below(lines.size())));
                text = join_lines(lines);
            }
            break;
        case 4: // a line repeated
            if (!lines.empty()) {
                std::size_t n = random.below(lines.size());
                lines.insert(lines.begin() + static_cast<long>(n), lines[n]);
                text = join_lines(lines);
            }
            break;
        case 5: // the file cut short
            text.resize(random.below(text.size() + 1));
            break;
        case 6: { // one character changed
            if (!text.empty()) {
                static const char replacement[] = "0123456789-+.eE GxnN\n";
                text[random.below(text.size())] = replacement[random.below(sizeof replacement - 1)];
            }
            break;
        }
        case 7: { // a data set added with an odd value in place of #
            std::string line = random.pick(added_datasets());
            std::size_t mark = line.find('#');
            line.replace(mark, 1, random.pick(odd_numbers()));
            text += line + "\n";
            break;
        }
        }
    }
    return text;
}

// ---- One run ----

struct Settings {
    fs::path batch;
    fs::path examples;
    fs::path work;
    long runs = 200;
    long first = 0;
    std::uint64_t seed = 23;
    int jobs = 0;
    int timeout = 60;
};

struct Outcome {
    bool finding = false;
    std::string kind;
};

// A written number that is not finite, as the writers print one: nan, -nan, inf, -inf.
bool nonfinite_token(const std::string& token) {
    std::string word;
    for (char c : token) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    while (!word.empty() && (word.back() == ',' || word.back() == ';')) {
        word.pop_back();
    }
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
        word.erase(0, 1);
    }
    return word == "nan" || word == "inf" || word == "infinity" || word.rfind("nan(", 0) == 0;
}

// The files of a project, by name.
using Project = std::map<std::string, std::string>;

// The first file of dir that the run wrote (not a log; an input only when the run rewrote it)
// and that holds a number that is not finite; empty when none.
std::string nonfinite_output(const fs::path& dir, const Project& inputs) {
    static const std::vector<std::string> logs = {"boogie", "surflog", "forcelog", "stdout",
                                                  "stderr"};
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.rfind("boogie", 0) == 0 ||
            std::find(logs.begin(), logs.end(), name) != logs.end()) {
            continue;
        }
        const std::string text = read_file(entry.path());
        const auto input = inputs.find(name);
        if (input != inputs.end() && input->second == text) {
            continue;
        }
        std::istringstream words(text);
        std::string token;
        while (words >> token) {
            if (nonfinite_token(token)) {
                return name;
            }
        }
    }
    return {};
}

// Runs noruk-batch in dir within the time limit. Returns the wait status, or -1 on time-out.
int run_batch(const Settings& settings, const fs::path& dir) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        if (chdir(dir.c_str()) != 0) {
            _exit(120);
        }
        FILE* out = std::freopen("stdout", "w", stdout);
        FILE* err = std::freopen("stderr", "w", stderr);
        (void)out;
        (void)err;
        setenv("ASAN_OPTIONS", "detect_leaks=0:exitcode=86", 1);
        setenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1:exitcode=87", 1);
        setenv("OMP_WAIT_POLICY", "passive", 1);
        execl(settings.batch.c_str(), settings.batch.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.timeout);
    int status = 0;
    while (true) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-child, SIGKILL);
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

Outcome judge(const fs::path& dir, int status, const Project& inputs) {
    if (status == -1) {
        return {true, "time-out"};
    }
    const std::string err = read_file(dir / "stderr");
    if (err.find("Sanitizer") != std::string::npos ||
        err.find("runtime error:") != std::string::npos) {
        return {true, "sanitizer report"};
    }
    if (WIFSIGNALED(status)) {
        return {true, "signal " + std::to_string(WTERMSIG(status))};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        const std::string file = nonfinite_output(dir, inputs);
        if (!file.empty()) {
            return {true, "exit 0 with a non-finite number in " + file};
        }
    }
    return {};
}

Outcome fuzz_run(const Settings& settings, const std::vector<Project>& seeds, long run) {
    Random random(settings.seed * 0x100000001B3ULL + static_cast<std::uint64_t>(run) * 7919ULL + 1);
    const std::size_t v = random.below(seeds.size());
    Project project = seeds[v];
    // The control file most often, else one of the other files of the project.
    std::vector<std::string> names;
    for (const auto& [name, text] : project) {
        names.push_back(name);
    }
    const std::string target = random.chance(50) ? "control" : random.pick(names);
    project[target] = mutate_text(project[target], random, target == "control");
    if (random.chance(15)) {
        const std::string second = random.pick(names);
        project[second] = mutate_text(project[second], random, second == "control");
    }
    // The short iteration limit of the variant stands last, so that it holds whatever the
    // mutations did to the file (a later data set overwrites an earlier one).
    project["control"] += "\n";
    for (const std::string& limit : variants()[v].limits) {
        project["control"] += limit + "\n";
    }

    const fs::path dir = settings.work / ("run-" + std::to_string(run));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, text] : project) {
        write_file(dir / name, text);
    }
    const int status = run_batch(settings, dir);
    Outcome outcome = judge(dir, status, project);
    if (outcome.finding) {
        const fs::path kept = settings.work / "findings" / ("run-" + std::to_string(run));
        fs::remove_all(kept);
        fs::create_directories(kept);
        for (const auto& [name, text] : project) {
            write_file(kept / name, text);
        }
        fs::copy_file(dir / "stderr", kept / "stderr.of-run", fs::copy_options::overwrite_existing);
        outcome.kind +=
            " (variant " + std::string(variants()[v].name) + ", mutated " + target + ")";
    }
    fs::remove_all(dir);
    return outcome;
}

// Seed projects: each variant's example with its data sets, run once to produce the files
// that its mutated runs read back.
std::vector<Project> make_seeds(const Settings& settings) {
    std::vector<Project> seeds;
    for (const Variant& variant : variants()) {
        const fs::path dir = settings.work / ("seed-" + std::string(variant.name));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string control = read_file(settings.examples / variant.example / "control");
        for (const auto* lines : {&variant.limits, &variant.datasets}) {
            for (const std::string& line : *lines) {
                std::string key = line.substr(0, line.find(' ', 2) + 1);
                control = with_dataset(control, key, line);
            }
        }
        Project project;
        project["control"] = control;
        project["koordina"] = read_file(settings.examples / variant.example / "koordina");
        write_file(dir / "control", control);
        write_file(dir / "koordina", project["koordina"]);
        // The seed run writes result, koosurf, xcyc, conres.new and loggfil.
        write_file(dir / "control", with_dataset(control, "F 2 ", variant.seedsteps));
        for (const std::string& name : variant.readback) {
            if (name == "timei") {
                write_file(dir / name, timei_text());
            } else if (name == "porosity") {
                write_file(dir / name, porosity_text(20, 6));
            }
        }
        const int status = run_batch(settings, dir);
        if (status != 0) {
            std::fprintf(stderr, "noruk-fuzz: the seed run of %s did not end with 0 (status %d)\n",
                         variant.name, status);
        }
        const std::map<std::string, std::string> written = {
            {"result", "result"},     {"koosurf", "koosurf"},     {"xcyc", "xcyc"},
            {"conres", "conres.new"}, {"loggfil.pre", "loggfil"}, {"timei", "timei"},
            {"porosity", "porosity"}};
        for (const std::string& name : variant.readback) {
            const fs::path source = dir / written.at(name);
            if (fs::exists(source)) {
                project[name] = read_file(source);
            } else {
                std::fprintf(stderr, "noruk-fuzz: the seed run of %s wrote no %s\n", variant.name,
                             written.at(name).c_str());
            }
        }
        seeds.push_back(project);
    }
    return seeds;
}

bool parse(int argc, char** argv, Settings& settings) {
    for (int a = 1; a + 1 < argc; a += 2) {
        const std::string option = argv[a];
        const std::string value = argv[a + 1];
        if (option == "--batch") {
            settings.batch = fs::absolute(value);
        } else if (option == "--examples") {
            settings.examples = fs::absolute(value);
        } else if (option == "--work") {
            settings.work = fs::absolute(value);
        } else if (option == "--runs") {
            settings.runs = std::stol(value);
        } else if (option == "--first") {
            settings.first = std::stol(value);
        } else if (option == "--seed") {
            settings.seed = std::stoull(value);
        } else if (option == "--jobs") {
            settings.jobs = std::stoi(value);
        } else if (option == "--timeout") {
            settings.timeout = std::stoi(value);
        } else {
            return false;
        }
    }
    return !settings.batch.empty() && !settings.examples.empty() && !settings.work.empty();
}

} // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse(argc, argv, settings)) {
        std::fprintf(stderr, "usage: noruk-fuzz --batch PATH --examples DIR --work DIR [--runs N] "
                             "[--first R] [--seed S] [--jobs J] [--timeout SECONDS]\n");
        return 2;
    }
    if (settings.jobs <= 0) {
        settings.jobs = std::max(1u, std::thread::hardware_concurrency());
    }
    fs::create_directories(settings.work);
    fs::remove_all(settings.work / "findings");
    const std::vector<Project> seeds = make_seeds(settings);

    // A pool of forked workers, each taking the next run number from a shared counter in the
    // parent: one child process per run, at most jobs at a time.
    long next = settings.first;
    const long last = settings.first + settings.runs;
    long findings = 0;
    std::map<pid_t, long> running;
    fs::create_directories(settings.work / "findings");
    while (next < last || !running.empty()) {
        while (next < last && static_cast<int>(running.size()) < settings.jobs) {
            const long run = next++;
            const pid_t worker = fork();
            if (worker == 0) {
                Outcome outcome = fuzz_run(settings, seeds, run);
                if (outcome.finding) {
                    std::string line = "run " + std::to_string(run) + ": " + outcome.kind + "\n";
                    std::ofstream summary(settings.work / "findings" / "summary", std::ios::app);
                    summary << line;
                    std::fputs(line.c_str(), stdout);
                    std::fflush(stdout);
                }
                _exit(outcome.finding ? 1 : 0);
            }
            running[worker] = run;
        }
        int status = 0;
        const pid_t done = wait(&status);
        if (done > 0 && running.erase(done) > 0) {
            findings += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        }
    }
    std::printf("noruk-fuzz: %ld runs (%ld to %ld, seed %llu): %ld findings\n", settings.runs,
                settings.first, last - 1, static_cast<unsigned long long>(settings.seed), findings);
    if (findings > 0) {
        std::printf("noruk-fuzz: projects of the findings in %s\n",
                    (settings.work / "findings").c_str());
    }
    return findings > 0 ? 1 : 0;
}
