// Running typed lines: cutting a line into words, calling commands, setting and
// showing variables, and the queue of lines waiting from the input line.
#include "console/osdstate.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Cuts the first command of line into words written to out (room for 2 * length + 1
// bytes); keeps at most limit of them. A ';' or the end of the text ends the command.
int tokenise(const char* line, char* out, const char** words, int limit) {
    const char* p = line;
    char* o = out;
    int count = 0;
    for (;;) {
        while (*p == ' ') p++;
        if (!*p || *p == ';') break;
        char* word = o;
        if (*p == '"') {
            p++;
            while (*p && *p != '"' && *p != ';') {
                if (*p == '\\' && p[1]) {
                    char c = p[1];
                    *o++ = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
                    p += 2;
                } else if (*p == '\\') {
                    p++;
                } else {
                    *o++ = *p++;
                }
            }
            if (*p == '"') p++;
        } else {
            while (*p && *p != ' ' && *p != ';') *o++ = *p++;
        }
        *o++ = 0;
        if (count < limit) words[count++] = word;
    }
    return count;
}

// Whole-word integer parse with base detection; false when the word is not a number
// or does not fit 32 bits (unsigned variables also take negatives, wrapping as C does).
bool parseinteger(const char* word, bool is_signed, int32_t* value) {
    if (!*word) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(word, &end, 0);
    if (*end || errno == ERANGE) return false;
    if (is_signed ? (v < INT32_MIN || v > INT32_MAX) : (v < INT32_MIN || v > (long long)UINT32_MAX))
        return false;
    *value = (int32_t)(uint32_t)v;
    return true;
}

void setvariable(OsdSymbol* s, const char* word) {
    if (s->type == OSD_INTEGER) {
        int32_t value;
        if (parseinteger(word, s->extra != 0, &value) && s->validator(&value) >= 0) {
            std::memcpy(s->storage, &value, sizeof value);
        }
        return;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[s->extra]);
    if (!buffer) return;
    std::memset(buffer.get(), 0, s->extra);
    std::strncpy(buffer.get(), word, s->extra - 1);
    if (s->validator(buffer.get()) >= 0) {
        buffer[s->extra - 1] = 0;
        std::memcpy(s->storage, buffer.get(), s->extra);
    }
}

void showvariable(const OsdSymbol* s) {
    if (s->type == OSD_STRING) {
        osdprint("%s[%d] = \"%s\"\n", s->name, s->extra, (const char*)s->storage);
    } else if (s->extra) {
        osdprint("%s = %d\n", s->name, *(const int32_t*)s->storage);
    } else {
        osdprint("%s = %u\n", s->name, *(const uint32_t*)s->storage);
    }
}

} // namespace

int osdexecute(const char* line) {
    osdinit();
    if (!line) return -1;
    size_t length = std::strlen(line);
    std::unique_ptr<char[]> out(new (std::nothrow) char[2 * length + 1]);
    std::unique_ptr<const char*[]> words(new (std::nothrow) const char*[OSD_WORD_LIMIT + 1]);
    if (!out || !words) return -1;
    int count = tokenise(line, out.get(), words.get(), OSD_WORD_LIMIT + 1);
    // A blank line (or one starting with ';') does nothing.
    if (count == 0) return 0;
    OsdSymbol* s = osdfind(words[0]);
    if (!s) {
        osdprint("Error: \"%s\" is not a defined variable or function\n", words[0]);
        return -1;
    }
    if (s->kind == OSD_FUNCTION) {
        OsdParams params{count - 1, words.get() + 1, line};
        int status = s->plain ? s->plain(count - 1, words.get() + 1) : s->handler(&params);
        if (status == OSD_USAGE) osdprint("%s\n", s->help);
        return 0;
    }
    if (count > 1) setvariable(s, words[1]);
    showvariable(s);
    return 0;
}

void osdrunqueued() {
    int count = osd.queued;
    osd.queued = 0;
    // The queued lines are the newest history entries. Copy them all out first: a command
    // that logs pumps the platform's events, and a line entered meanwhile shifts the history.
    char lines[OSD_HISTORY][OSD_LINE_LIMIT + 1];
    std::memcpy(lines, osd.history, sizeof lines);
    for (int i = count - 1; i >= 0; i--) osdexecute(lines[i]);
}
