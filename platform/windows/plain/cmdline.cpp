// The command line's words, split by the program's own rules.
#include "platform/windows/plain/winplain.h"

// Copies the words unquoted into storage, one after another and each ended by a null, and points
// argv at their starts.
int32 cmdlinesplit(const char* line, char* storage, char** argv, int32 limit) {
    int32 count = 0;
    const char* p = line ? line : "";
    char* out = storage;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        char* word = out;
        int quoted = 0;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\' && p[1] == '"') {
                *out++ = '"';
                p += 2;
            } else if (*p == '"') {
                // Quotes may open inside a word: a"b c"d becomes ab cd, and "" alone gives an
                // empty word.
                quoted = !quoted;
                p++;
            } else {
                *out++ = *p++;
            }
        }
        *out++ = 0;
        // Words past limit are still scanned and stored, but get no pointer.
        if (count < limit) argv[count] = word;
        count++;
    }
    if (count < limit) argv[count] = nullptr;
    return count < limit ? count : limit;
}
