// Script tokens: reading a script whole, the one pass that turns it into NUL-separated tokens,
// and the typed readers with their uniform messages.
#include "engine/script/token.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/resource/file.h"
#include "engine/script/scriptlog.h"

namespace {

enum { NO_COMMENT, LINE_COMMENT, BLOCK_COMMENT };

bool islinebreak(char c) {
    return c == '\r' || c == '\n';
}

// Resolves comments, quotes and blanks of the raw bytes into t's token text and line table.
void preprocess(TokenSource* t, const char* in, int32 n) {
    // The pass keeps three states: the open comment, the open quote and a pending separator. The
    // NUL between tokens is written only when the next token begins, so any run of blanks, breaks
    // and comments collapses into one NUL. A line "a  // x" followed by a line "b" becomes a, NUL,
    // b.
    std::vector<char>& out = t->text;
    out.clear();
    // Each output byte uses up at least one input byte, so with the two closing NULs the buffer
    // never has to grow.
    out.reserve((size_t)n + 2);
    t->line_starts.clear();
    int comment = NO_COMMENT;
    bool quotes = false, separate = false;
    for (int32 i = 0; i < n;) {
        const char c = in[i];
        // Breaks are handled before the comment states, so the lines inside a block comment still
        // count.
        if (islinebreak(c)) {
            // CR LF and LF CR are one break.
            i += (i + 1 < n && islinebreak(in[i + 1]) && in[i + 1] != c) ? 2 : 1;
            if (comment == LINE_COMMENT) comment = NO_COMMENT;
            // A quoted string never spans lines, so a missing quote spoils one line only.
            quotes = false;
            // The pending NUL is not written yet, so the next line's first token starts beyond
            // this offset. tokline depends on the entry being strictly smaller.
            t->line_starts.push_back((int32)out.size());
            separate = true;
            continue;
        }
        if (comment == LINE_COMMENT) {
            i++;
            continue;
        }
        if (comment == BLOCK_COMMENT) {
            if (c == '*' && i + 1 < n && in[i + 1] == '/') {
                comment = NO_COMMENT;
                i += 2;
            } else {
                i++;
            }
            continue;
        }
        if (c == '/' && i + 1 < n && (in[i + 1] == '/' || in[i + 1] == '*')) {
            comment = in[i + 1] == '/' ? LINE_COMMENT : BLOCK_COMMENT;
            separate = true;
            i += 2;
            continue;
        }
        if ((c == ' ' || c == '\t') && !quotes) {
            separate = true;
            i++;
            continue;
        }
        // This runs before an opening quote as well, so "" between two other tokens becomes an
        // empty token: two NULs in a row.
        if (separate) {
            out.push_back(0);
            separate = false;
        }
        if (c == '\\' && i + 1 < n && in[i + 1] == '"') {
            out.push_back('"');
            i += 2;
        } else if (c == '"') {
            // A quote writes nothing and does not separate, so ab"c d" is the single token: abc d.
            quotes = !quotes;
            i++;
        } else {
            // A NUL byte in the file would split a token silently; show it as a blank-free mark.
            out.push_back(c ? c : '?');
            i++;
        }
    }
    // For an empty script end is 1: tokword steps over the NUL at offset 0, reaches end and
    // returns null.
    t->end = (int32)out.size() + 1;
    out.push_back(0);
    out.push_back(0);
    t->length = (int32)out.size();
    // The closing entry makes line_count the number of breaks plus one, and no token starts beyond
    // it.
    t->line_starts.push_back(t->end);
    t->line_count = (int32)t->line_starts.size();
    t->position = 0;
    t->token_start = 0;
}

void eofmessage(const TokenSource* t) {
    scriptprintf("Error on line %s:%d: unexpected eof\n", t->file_name.c_str(), toklastline(t));
}

// What may follow a number inside its token. Blanks get there only through quotes, as in "12 ".
bool istrailer(char c) {
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

enum { NUMBER_OK, NUMBER_BAD, NUMBER_RANGE };

// An integer at the start of s: optional blanks and sign, then 0x and hexadecimal digits, or
// decimal digits (leading zeros are not octal). *rest is the first character after it.
int parseint(const char* s, int32* out, const char** rest) {
    const char* p = s;
    while (*p == ' ' || *p == '\t') p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int base = 10;
    // The prefix counts only with a hexadecimal digit behind it; a bare 0x parses as 0 and leaves
    // x as the rest.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit((unsigned char)p[2])) {
        base = 16;
        p += 2;
    }
    const char* digits = p;
    int64 v = 0;
    bool range = false;
    for (;; p++) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        // Adding stops once the value is out of range, so v cannot overflow, but the digits are
        // still consumed and *rest lands after the whole number.
        if (!range) v = v * base + d;
        // One more than INT32_MAX is let through because the sign is applied later: -2147483648 is
        // valid, while 2147483648 fails the final test.
        if (v > (int64)INT32_MAX + 1) range = true;
    }
    if (p == digits) {
        *rest = s;
        return NUMBER_BAD;
    }
    *rest = p;
    if (negative) v = -v;
    if (range || v > INT32_MAX || v < INT32_MIN) return NUMBER_RANGE;
    *out = (int32)v;
    return NUMBER_OK;
}

} // namespace

TokenSource* tokopenbytes(const char* name, const void* bytes, int64 size) {
    // The limit also makes the narrowing to int32 below lossless.
    if (size < 0 || size > SCRIPT_SIZE_LIMIT) {
        scriptprintf("Script %s is too large to read\n", name);
        return nullptr;
    }
    // The caller owns the result and releases it with tokclose.
    TokenSource* t = new TokenSource;
    t->file_name = name;
    preprocess(t, (const char*)bytes, (int32)size);
    return t;
}

TokenSource* tokopen(const char* name) {
    const int h = fileopen(name, 0);
    if (h < 0) return nullptr;
    const int64 size = filesize(h);
    if (size < 0 || size > SCRIPT_SIZE_LIMIT) {
        fileclose(h);
        scriptprintf("Script %s is too large to read\n", name);
        return nullptr;
    }
    std::vector<char> raw((size_t)size);
    // A short read gives a script of just the bytes that arrived, and a failed read gives an empty
    // script, not null.
    const int got = size ? fileread(h, raw.data(), (int)size) : 0;
    fileclose(h);
    return tokopenbytes(name, raw.data(), got > 0 ? got : 0);
}

void tokclose(TokenSource* t) {
    delete t;
}

const char* tokword(TokenSource* t) {
    // The position rests on the NUL after the previous token, or just after a '{' that tokblock
    // split off. Skipping at most one NUL keeps empty tokens visible.
    if (t->position < t->end && t->text[t->position] == 0) t->position++;
    if (t->position >= t->end) return nullptr;
    // At the end of input this is not reached, so eof messages name the line of the last token
    // read. The returned pointer goes into text and lasts until tokclose.
    t->token_start = t->position;
    t->position += (int32)std::strlen(&t->text[t->position]);
    return &t->text[t->token_start];
}

int tokstring(TokenSource* t, const char** out) {
    *out = tokword(t);
    if (*out) return 0;
    eofmessage(t);
    return -2;
}

int tokint(TokenSource* t, int32* out) {
    const char* s = tokword(t);
    if (!s) {
        eofmessage(t);
        return -1;
    }
    const char* rest;
    int32 v = 0;
    const int r = parseint(s, &v, &rest);
    if (r == NUMBER_RANGE) {
        scriptprintf("Error on line %s:%d: integer out of range, got \"%s\"\n", t->file_name.c_str(),
                     toklastline(t), scriptquote(s).c_str());
        return -2;
    }
    // The message quotes only what stopped the parse: 12abc reports abc, while abc is reported
    // whole.
    if (r == NUMBER_BAD || !istrailer(*rest)) {
        scriptprintf("Error on line %s:%d: expecting int, got \"%s\"\n", t->file_name.c_str(), toklastline(t),
                     scriptquote(rest).c_str());
        return -2;
    }
    *out = v;
    return 0;
}

int tokreal(TokenSource* t, double* out) {
    const char* s = tokword(t);
    if (!s) {
        eofmessage(t);
        return -1;
    }
    const char* p = s;
    while (*p == ' ' || *p == '\t') p++;
    // from_chars accepts a minus but no plus, so one plus is skipped here; +-5 keeps its plus and
    // is rejected.
    if (*p == '+' && p[1] != '-' && p[1] != '+') p++;
    double v = 0;
    const char* last = p + std::strlen(p);
    const std::from_chars_result r = std::from_chars(p, last, v, std::chars_format::general);
    // The negated comparison also catches infinity and NaN, which from_chars accepts as text.
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && !(std::fabs(v) <= 3.4e38))) {
        scriptprintf("Error on line %s:%d: number out of range, got \"%s\"\n", t->file_name.c_str(),
                     toklastline(t), scriptquote(s).c_str());
        return -2;
    }
    const char* rest = r.ec == std::errc() ? r.ptr : s;
    if (r.ec != std::errc() || !istrailer(*rest)) {
        scriptprintf("Error on line %s:%d: expecting float, got \"%s\"\n", t->file_name.c_str(),
                     toklastline(t), scriptquote(rest).c_str());
        return -2;
    }
    *out = v;
    return 0;
}

int toksymbol(TokenSource* t, int32* out) {
    const char* s = tokword(t);
    if (!s) return -1;
    const char* rest;
    int32 v = 0;
    // Decimal only: names may well start with a digit-like 0x.
    const char* p = s;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == '+' || *p == '-') p++;
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // A 0x token goes straight to the name lookup; rest stays unset then, and the tests below do
    // not read it because r is NUMBER_BAD.
    const int r = hex ? NUMBER_BAD : parseint(s, &v, &rest);
    // The number must fill the whole token, so 10x is looked up as a name.
    if (r == NUMBER_OK && *rest == 0) {
        *out = v;
        return 0;
    }
    if (r == NUMBER_RANGE && *rest == 0) {
        scriptprintf("Error on line %s:%d: integer out of range, got \"%s\"\n", t->file_name.c_str(),
                     toklastline(t), scriptquote(s).c_str());
        return -2;
    }
    if (symbolfind(s, out)) return 0;
    scriptprintf("Error on line %s:%d: expecting symbol, got \"%s\"\n", t->file_name.c_str(), toklastline(t),
                 scriptquote(s).c_str());
    return -2;
}

int tokblock(TokenSource* t, int32* block_end) {
    const char* s = tokword(t);
    if (!s) {
        eofmessage(t);
        return -1;
    }
    if (*s != '{') {
        scriptprintf("Error on line %s:%d: expecting '{'\n", t->file_name.c_str(), toklastline(t));
        return -1;
    }
    // Only the brace is consumed: in "{foo" the next tokword returns foo.
    t->position = t->token_start + 1;
    int depth = 1;
    // Braces are counted byte by byte, inside tokens and formerly quoted text too. For { a { b } }
    // the depth goes 1, 2, 1, 0, and *block_end is the offset of the last brace.
    for (int32 p = t->position; p < t->end; p++) {
        const char c = t->text[p];
        if (c == '{') {
            depth++;
        } else if (c == '}' && --depth == 0) {
            *block_end = p;
            return 0;
        }
    }
    // No match: the rest of the script is the block's, and nothing of it is read.
    t->position = t->end;
    return 0;
}

int tokkeyword(TokenSource* t, const TokenKeyword* table, int count) {
    const char* s = tokword(t);
    if (!s) return -2;
    // Most names differ in their first letter: only those that share it are compared in full.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c + 32) : c; };
    // An empty token has first letter 0 and so matches no ordinary name.
    const char first = fold(*s);
    for (int i = 0; i < count; i++)
        if (fold(table[i].name[0]) == first && tokequal(s, table[i].name)) return table[i].code;
    return -1;
}

bool tokequal(const char* a, const char* b) {
    for (;; a++, b++) {
        const int ca = *a >= 'A' && *a <= 'Z' ? *a + 32 : (unsigned char)*a;
        const int cb = *b >= 'A' && *b <= 'Z' ? *b + 32 : (unsigned char)*b;
        if (ca != cb) return false;
        if (!ca) return true;
    }
}

int32 tokline(const TokenSource* t, int32 position) {
    // Entries smaller than the position, by binary search; the table is ascending.
    int32 lo = 0, hi = t->line_count;
    while (lo < hi) {
        const int32 mid = lo + (hi - lo) / 2;
        if (t->line_starts[mid] < position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo + 1;
}
