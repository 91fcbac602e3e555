// Character data of the control file: step letters (F 2), option letters (F 7) and title (T).
// Both passes take them through these routines, so pass 2 skips exactly what pass 1 read.
#include "common/control.h"
#include "common/log.h"
#include "common/textfile.h"
#include "setup/controlfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {
// The letters of the batch driver's steps; every other character of F 2 is skipped.
bool step_letter(char c) {
    return c != '\0' && std::strchr("ABDIMQRSVWX", c) != nullptr;
}

// F 2 takes its characters whatever they mean, so a comment written behind the letters on the
// same line becomes steps when it holds capitals ("F 2 WM Solve" runs a sediment step). Such a
// field is read as it always was; the user is told which steps it gives.
void warn_comment_in_runletters(const char* field, int line) {
    int n = 0;
    while (n < RUNLETTERS_SIZE && field[n] == ' ') {
        n++;
    }
    const int first = n;
    while (n < RUNLETTERS_SIZE && std::isgraph(static_cast<unsigned char>(field[n]))) {
        n++;
    }
    const std::string letters(field + first, field + n);
    bool capital = false;
    for (; n < RUNLETTERS_SIZE && std::isprint(static_cast<unsigned char>(field[n])); n++) {
        capital = capital || std::isupper(static_cast<unsigned char>(field[n]));
    }
    if (!capital || letters.empty()) {
        return;
    }
    std::string steps;
    for (int m = 0; m < 10; m++) {
        if (step_letter(field[m])) {
            steps += field[m];
        }
    }
    notice("Warning: F 2 in control (line %d): \"%s\" holds capitals behind the blank after "
           "\"%s\"; they are step letters too, not a comment: the steps run are \"%s\"",
           line, std::string(field, field + n).c_str(), letters.c_str(), steps.c_str());
}
// F 2 that gives no step letter among the ten characters that are carried out (lower-case
// letters, steps written further behind the number) runs nothing and writes no results: the
// user is told so, with the characters that stood there.
void warn_no_step_letter(const char* field, int line) {
    for (int n = 0; n < 10; n++) {
        if (step_letter(field[n])) {
            return;
        }
    }
    int end = 0;
    while (end < RUNLETTERS_SIZE && std::isprint(static_cast<unsigned char>(field[end]))) {
        end++;
    }
    notice("Warning: F 2 in control (line %d): no step letter among the ten characters \"%s\" "
           "behind the number, so no step is run; the steps are the capitals A B D I M Q R S V "
           "W X",
           line, std::string(field, field + std::min(end, 10)).c_str());
}
} // namespace

// F 2: up to 20 characters from the one right behind the number, ending after the first one
// that is not printable (which is stored too).
void read_runletters(char* target) {
    const int line = text_line(controlfile);
    if (target != nullptr) {
        std::memset(target, ' ', RUNLETTERS_SIZE);
    }
    for (int n = 0; n < RUNLETTERS_SIZE; n++) {
        int c = std::fgetc(controlfile);
        if (c == EOF) {
            break;
        }
        if (target != nullptr) {
            target[n] = static_cast<char>(c);
        }
        if (!std::isprint(c)) {
            break;
        }
    }
    if (target != nullptr) {
        warn_comment_in_runletters(target, line);
        warn_no_step_letter(target, line);
    }
}

// F 7: up to eight characters into entries 1..8, ending after the first one that is not
// printable (stored too). Each character acts as soon as it is stored, so a forbidden letter
// is reported where it stands.
void read_runoptions(char* target, void (*letter)(char)) {
    for (int n = 1; n <= 8; n++) {
        int c = std::fgetc(controlfile);
        if (c == EOF) {
            break;
        }
        if (target != nullptr) {
            target[n] = static_cast<char>(c);
        }
        if (letter != nullptr) {
            letter(static_cast<char>(c));
        }
        if (!std::isprint(c)) {
            break;
        }
    }
}

// T: from entry 1, the printable characters that follow, at most 28; the character that
// ends a shorter title is taken and not stored. The entry after the title becomes a blank and
// the rest of the field is cleared, so a later T replaces an earlier one completely.
void read_title(char* target) {
    int n = 1;
    for (; n <= 28; n++) {
        int c = std::fgetc(controlfile);
        if (c == EOF || !std::isprint(c)) {
            break;
        }
        if (target != nullptr) {
            target[n] = static_cast<char>(c);
        }
    }
    if (target != nullptr) {
        target[n] = ' ';
        std::memset(target + n + 1, 0, TITLE_SIZE - n - 1);
    }
}

void read_T() {
    read_title(title);
}
