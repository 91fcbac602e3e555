/*
 * Implements the two readers of outputtext.h: numbers_in walks the line and lets strtod read each
 * place where a number may start, and files_written lists the working directory.
 */
#include "outputtext.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {
bool digit(char c) {
    // The cast keeps a byte above 127, negative as a plain char, from reaching isdigit, whose
    // argument must fit unsigned char.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
} // namespace

std::vector<double> numbers_in(const std::string& line) {
    std::vector<double> numbers;
    const char* text = line.c_str();
    std::size_t at = 0;
    while (at < line.size()) {
        const char c = text[at];
        const bool afterword = at > 0 && letter(text[at - 1]);
        const bool starts =
            !afterword &&
            (digit(c) || ((c == '-' || c == '+' || c == '.') && at + 1 < line.size() &&
                          (digit(text[at + 1]) || text[at + 1] == '.')));
        if (!starts) {
            at++;
            continue;
        }
        char* end = nullptr;
        const double value = std::strtod(text + at, &end);
        // strtod read nothing, as for "+.a": step one character so the loop still ends.
        if (end == text + at) {
            at++;
            continue;
        }
        numbers.push_back(value);
        // Resume after what strtod consumed, so "1.5e3" gives 1500 once, not 1.5 and 3.
        at = static_cast<std::size_t>(end - text);
    }
    return numbers;
}

std::vector<std::string> files_written() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        if (name != "boogie") {
            names.push_back(name);
        }
    }
    // The directory iterator's order is unspecified; sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}
