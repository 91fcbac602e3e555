#include "common/textfile.h"

#include "common/log.h"
#include "common/runstate.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace {
struct TextCookie {
    std::string data;
    std::size_t position = 0;
};

std::mutex registrylock;
std::map<FILE*, TextCookie*> registry;

ssize_t text_read(void* cookie, char* buffer, std::size_t size) {
    auto* text = static_cast<TextCookie*>(cookie);
    std::size_t left = text->data.size() - text->position;
    std::size_t count = size < left ? size : left;
    std::memcpy(buffer, text->data.data() + text->position, count);
    text->position += count;
    return static_cast<ssize_t>(count);
}

int text_seek(void* cookie, off64_t* offset, int whence) {
    auto* text = static_cast<TextCookie*>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off64_t>(text->position);
    } else if (whence == SEEK_END) {
        base = static_cast<off64_t>(text->data.size());
    }
    off64_t target = base + *offset;
    if (target < 0 || target > static_cast<off64_t>(text->data.size())) {
        return -1;
    }
    text->position = static_cast<std::size_t>(target);
    *offset = target;
    return 0;
}

int text_close(void* cookie) {
    auto* text = static_cast<TextCookie*>(cookie);
    {
        std::lock_guard<std::mutex> guard(registrylock);
        for (auto it = registry.begin(); it != registry.end(); ++it) {
            if (it->second == text) {
                registry.erase(it);
                break;
            }
        }
    }
    delete text;
    return 0;
}
} // namespace

FILE* open_text(const char* name) {
    FILE* raw = std::fopen(name, "rb");
    if (raw == nullptr) {
        return nullptr;
    }
    auto* text = new TextCookie;
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, raw)) > 0) {
        text->data.append(chunk, got);
    }
    std::fclose(raw);
    // "\r\n" -> "\n"; a lone "\r" stays as it is.
    std::string& data = text->data;
    std::size_t out = 0;
    for (std::size_t in = 0; in < data.size(); ++in) {
        if (data[in] == '\r' && in + 1 < data.size() && data[in + 1] == '\n') {
            continue;
        }
        data[out++] = data[in];
    }
    data.resize(out);

    cookie_io_functions_t functions{};
    functions.read = text_read;
    functions.seek = text_seek;
    functions.close = text_close;
    FILE* stream = fopencookie(text, "r", functions);
    if (stream == nullptr) {
        delete text;
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(registrylock);
    registry[stream] = text;
    return stream;
}

int text_line(FILE* stream) {
    long position = std::ftell(stream);
    std::lock_guard<std::mutex> guard(registrylock);
    auto it = registry.find(stream);
    if (it == registry.end() || position < 0) {
        return 0;
    }
    const std::string& data = it->second->data;
    std::size_t end = static_cast<std::size_t>(position) < data.size()
                          ? static_cast<std::size_t>(position)
                          : data.size();
    int line = 1;
    for (std::size_t n = 0; n < end; ++n) {
        if (data[n] == '\n') {
            ++line;
        }
    }
    return line;
}

namespace {
// Digits kept of a refused number for the message.
constexpr std::size_t REFUSED_TEXT_LENGTH = 40;

// White space, sign and digits of an integer as " %d" takes them. Digits beyond what a long
// long holds only mark the number as too large, so no digit string overflows.
NumberRead scan_integer(FILE* stream, long long low, long long high, long long& value,
                        std::string* refusedtext) {
    int c = 0;
    do {
        c = std::fgetc(stream);
    } while (c != EOF && std::isspace(c));
    std::string text;
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        text += static_cast<char>(c);
        c = std::fgetc(stream);
    }
    if (c == EOF || !std::isdigit(c)) {
        // As "%d" does: the sign (like the library, which can push back one character) stays
        // consumed, the character that is not a digit is read again by the next read.
        if (c != EOF) {
            std::ungetc(c, stream);
        }
        return NumberRead::missing;
    }
    long long magnitude = 0;
    bool toolarge = false;
    while (c != EOF && std::isdigit(c)) {
        if (magnitude > (std::numeric_limits<long long>::max() - 9) / 10) {
            toolarge = true;
        } else {
            magnitude = magnitude * 10 + (c - '0');
        }
        if (text.size() < REFUSED_TEXT_LENGTH) {
            text += static_cast<char>(c);
        }
        c = std::fgetc(stream);
    }
    if (c != EOF) {
        std::ungetc(c, stream);
    }
    const long long signedvalue = negative ? -magnitude : magnitude;
    if (toolarge || signedvalue < low || signedvalue > high) {
        if (refusedtext != nullptr) {
            *refusedtext = text;
        }
        return NumberRead::refused;
    }
    value = signedvalue;
    return NumberRead::value;
}

// An integer refused beyond the range of its type.
template <class Integer>
NumberRead scan_within(FILE* stream, Integer& value, std::string* refusedtext) {
    long long read = 0;
    NumberRead result = scan_integer(stream, std::numeric_limits<Integer>::min(),
                                     std::numeric_limits<Integer>::max(), read, refusedtext);
    if (result == NumberRead::value) {
        value = static_cast<Integer>(read);
    }
    return result;
}
} // namespace

NumberRead scan_int(FILE* stream, int& value, std::string* refusedtext) {
    return scan_within(stream, value, refusedtext);
}

NumberRead scan_long(FILE* stream, long& value, std::string* refusedtext) {
    return scan_within(stream, value, refusedtext);
}

namespace {
// A real as " %lf" reads it, refused when accept says no; the message shows what the read
// gave ("1e309" reads as inf).
NumberRead scan_accepted_real(FILE* stream, double& value, std::string* refusedtext,
                              bool (*accept)(double)) {
    double read = 0.0;
    if (std::fscanf(stream, " %lf", &read) != 1) {
        return NumberRead::missing;
    }
    if (!accept(read)) {
        if (refusedtext != nullptr) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", read);
            *refusedtext = text;
        }
        return NumberRead::refused;
    }
    value = read;
    return NumberRead::value;
}

bool finite_value(double value) {
    return std::isfinite(value);
}
} // namespace

NumberRead scan_real(FILE* stream, double& value, std::string* refusedtext) {
    return scan_accepted_real(stream, value, refusedtext, finite_value);
}

bool physical_value(double value) {
    return std::isfinite(value) && std::fabs(value) <= FIELD_MAGNITUDE_LIMIT;
}

NumberRead scan_field_value(FILE* stream, double& value, std::string* refusedtext) {
    return scan_accepted_real(stream, value, refusedtext, physical_value);
}

void refuse_file_value(const char* file, int line, const std::string& text, ExitStatus status) {
    boogie_printf("%s, line %d: value %s cannot be stored (not finite, or beyond its range)\n",
                  file, line, text.c_str());
    noruk_exit(status);
}

void refuse_read_value(FILE* stream, const char* file, const std::string& text, ExitStatus status) {
    set_statustext("Error in reading %s file", file);
    boogie_printf("Error in reading %s file\n", file);
    refuse_file_value(file, text_line(stream), text, status);
}
