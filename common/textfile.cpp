#include "common/textfile.h"

#include <cstring>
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
