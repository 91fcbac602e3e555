// Character data of the control file: step letters (F 2), option letters (F 7) and title (T).
// Both passes take them through these routines, so pass 2 skips exactly what pass 1 read.
#include "common/control.h"
#include "setup/controlfile.h"

#include <cctype>
#include <cstring>

// F 2: up to 20 characters from the one right behind the number, ending after the first one
// that is not printable (which is stored too).
void read_runletters(char* target) {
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

void read_T() { read_title(title); }
