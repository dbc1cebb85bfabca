// Reading "game.cfg": the key lookup, the value parsers and the report of problems (unknown
// names, lines without '=', repeated names, values that are not numbers).
#include "game/config/config.h"

#include "console/console.h"
#include "engine/poly/settings.h"
#include "platform/text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int READ_PIECE = 1000; // 999 characters and the terminator per read
constexpr int VALUE_SIZE = 32;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool lineend(char c) {
    return blank(c) || c == '\r' || c == '\n';
}

// Splits one piece of text into its name and value; false for comments and lines without '='.
bool splitline(char* line, char** name, char** value) {
    if (line[0] == ';') return false;
    char* eq = std::strchr(line, '=');
    if (!eq) return false;
    char* end = eq;
    while (end > line && blank(end[-1])) end--;
    *end = 0;
    char* start = line;
    while (blank(*start)) start++;
    *name = start;
    char* v = eq + 1;
    while (blank(*v)) v++;
    char* vend = v + std::strlen(v);
    while (vend > v && lineend(vend[-1])) vend--;
    *vend = 0;
    *value = v;
    return true;
}

// Walks the file in pieces of at most 999 characters, as the lookup reads it, and gives each
// piece with the number of the line it starts on. Stops early when visit returns true.
template <typename Visit> void eachpiece(std::FILE* file, Visit visit) {
    std::rewind(file);
    char piece[READ_PIECE];
    int line = 1;
    while (std::fgets(piece, sizeof(piece), file)) {
        size_t n = std::strlen(piece);
        bool ends = n > 0 && piece[n - 1] == '\n';
        if (visit(piece, line)) return;
        if (ends) line++;
    }
}

// configfind, also giving the line the value came from.
int findline(std::FILE* file, const char* key, char* buffer, int size, int* where) {
    if (size <= 0) return 0;
    int stored = 0;
    eachpiece(file, [&](char* piece, int line) {
        char *name, *value;
        if (!splitline(piece, &name, &value) || nocasecompare(name, key) != 0) return false;
        size_t n = std::strlen(value);
        if (n > (size_t)(size - 1)) n = (size_t)(size - 1);
        std::memcpy(buffer, value, n);
        buffer[n] = 0;
        stored = (int)n;
        *where = line;
        return true;
    });
    return stored;
}

// Leading decimal digits with an optional sign, saturated to 32 bits; text that is not a
// number reads as 0. *whole is false when anything but the number stands in the value.
std::int32_t readdecimal(const char* s, bool* whole) {
    const char* p = s;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < 4294967296LL) v = v * 10 + (*p - '0');
        p++;
    }
    *whole = p != digits && *p == 0;
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return (std::int32_t)v;
}

int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hexadecimal with an optional "0x"; *fits is false past FF, *whole as for decimals.
std::uint32_t readhex(const char* s, bool* whole, bool* fits) {
    const char* p = s;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexdigit(p[2]) >= 0) p += 2;
    const char* digits = p;
    std::uint32_t v = 0;
    bool big = false;
    for (int d; (d = hexdigit(*p)) >= 0; p++) {
        big |= v > 0xF;
        v = (v << 4 | (std::uint32_t)d) & 0xFFFF;
    }
    *whole = p != digits && *p == 0;
    *fits = !big;
    return v;
}

const char* const other_names[] = {
    "fullscreen", "resolution", "2dresolution", "xdim2d",         "ydim2d",
    "xdim3d",     "ydim3d",     "samplerate",   "music",          "mouse",
    "bpp",        "renderer",   "brightness",   "maxrefreshfreq", "mousesensitivity",
};
constexpr int OTHER_COUNT = (int)(sizeof(other_names) / sizeof(other_names[0]));
constexpr int NAME_COUNT = OTHER_COUNT + KEY_BINDING_COUNT;

const char* namefor(int i) {
    return i < OTHER_COUNT ? other_names[i] : config_key_names[i - OTHER_COUNT];
}

// The number of a setting's name, -1 for a name the file may not hold.
int nameindex(const char* name) {
    for (int i = 0; i < NAME_COUNT; i++)
        if (nocasecompare(name, namefor(i)) == 0) return i;
    return -1;
}

// What one read of the file found: for each setting, the value of the first piece that names
// it (as a key lookup finds it, pieces of overlong lines included) and that piece's line.
struct Found {
    bool named[NAME_COUNT];
    char value[NAME_COUNT][VALUE_SIZE];
    int line[NAME_COUNT];
};

// The line problems shown per file: the console keeps a few hundred lines, and a file that is
// not a settings file at all would otherwise bury the rest under one message per line.
constexpr int SHOWN_PROBLEMS = 50;

// Reads the file once: notes every setting's first value and reports the lines no lookup will
// use (unknown names, lines without '=', repeats), the first SHOWN_PROBLEMS of them by line.
void scanfile(std::FILE* file, const char* path, Found* found) {
    std::memset(found->named, 0, sizeof(found->named));
    bool reported[NAME_COUNT] = {};
    bool continued = false; // the piece goes on a line longer than one read
    int problems = 0;
    // Each report is counted; only the first few are printed.
    auto report = [&](auto... args) {
        if (++problems <= SHOWN_PROBLEMS) osdprint(args...);
    };
    eachpiece(file, [&](char* piece, int line) {
        size_t n = std::strlen(piece);
        bool first = !continued;
        continued = n > 0 && piece[n - 1] != '\n';
        if (first && continued) report("%s:%d: line longer than 999 characters\n", path, line);
        char* p = piece;
        while (lineend(*p)) p++;
        const bool empty = *p == 0 || piece[0] == ';';
        char *name, *value;
        const bool split = splitline(piece, &name, &value);
        const int k = split ? nameindex(name) : -1;
        if (k >= 0 && !found->named[k]) {
            found->named[k] = true;
            std::snprintf(found->value[k], VALUE_SIZE, "%s", value);
            found->line[k] = line;
        }
        if (!first || empty) return false;
        if (!split) {
            report("%s:%d: no '=' in this line\n", path, line);
        } else if (k < 0) {
            report("%s:%d: unknown setting \"%.40s\"\n", path, line, name);
        } else if (reported[k]) {
            report("%s:%d: \"%s\" is set again; the first one counts\n", path, line, name);
        } else {
            reported[k] = true;
        }
        return false;
    });
    if (problems > SHOWN_PROBLEMS)
        osdprint("%s: %d more lines with problems not shown\n", path, problems - SHOWN_PROBLEMS);
}

struct Reader {
    const Found& found;
    const char* path;
    char value[VALUE_SIZE];
    int line;

    // The setting's first value; false when no line names it or that line's value is empty.
    bool find(const char* key) {
        const int k = nameindex(key);
        if (k < 0 || !found.named[k] || !found.value[k][0]) return false;
        std::memcpy(value, found.value[k], VALUE_SIZE);
        line = found.line[k];
        return true;
    }

    std::int32_t decimal() {
        bool whole;
        std::int32_t v = readdecimal(value, &whole);
        if (!whole) osdprint("%s:%d: \"%s\" is not a whole number\n", path, line, value);
        return v;
    }

    void flag(const char* key, std::int32_t* out) {
        if (find(key)) *out = decimal() != 0;
    }

    void number(const char* key, std::int32_t* out) {
        if (find(key)) *out = decimal();
    }

    void size(const char* key, bool both) {
        if (!find(key)) return;
        int index = decimal() & 15;
        if (index >= SIZE_TABLE_COUNT) {
            osdprint("%s:%d: size index %d is not in the table; sizes unchanged\n", path, line, index);
            return;
        }
        config_xdim2d = size_table[index][0];
        config_ydim2d = size_table[index][1];
        if (both) {
            config_xdim3d = size_table[index][0];
            config_ydim3d = size_table[index][1];
        }
    }

    void key(int binding) {
        if (!find(config_key_names[binding])) return;
        bool whole, fits;
        std::uint32_t v = readhex(value, &whole, &fits);
        if (!whole)
            osdprint("%s:%d: \"%s\" is not a key code (hexadecimal)\n", path, line, value);
        else if (!fits)
            osdprint("%s:%d: key code %s is larger than FF; its low byte counts\n", path, line, value);
        key_bindings[binding] = (std::uint8_t)v;
        // A 0 would leave no key that opens the console: the console keeps its own then.
        if (binding == KEY_CONSOLE && (v & 255) != 0) osdsetkey((int)(v & 255));
    }

    void real(const char* key, double* out) {
        if (!find(key)) return;
        char* end;
        double v = std::strtod(value, &end);
        if (!std::isfinite(v)) {
            osdprint("%s:%d: \"%s\" is not a finite number; the setting stays\n", path, line, value);
            return;
        }
        if (end == value || *end != 0) osdprint("%s:%d: \"%s\" is not a number\n", path, line, value);
        *out = v;
    }
};

} // namespace

int configfind(std::FILE* file, const char* key, char* buffer, int size) {
    int line;
    return findline(file, key, buffer, size, &line);
}

int configread(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (!file) return -1;
    Found found;
    scanfile(file, path, &found);
    std::fclose(file);
    Reader r{found, path, {}, 0};
    r.flag("fullscreen", &config_fullscreen);
    r.size("resolution", true);
    r.size("2dresolution", false);
    r.number("xdim2d", &config_xdim2d);
    r.number("ydim2d", &config_ydim2d);
    r.number("xdim3d", &config_xdim3d);
    r.number("ydim3d", &config_ydim3d);
    if (r.find("samplerate")) {
        std::uint32_t v = (std::uint32_t)r.decimal();
        config_samplerate = (std::uint8_t)(v * 16 & 255);
        if ((config_samplerate >> 4) >= SAMPLE_RATE_COUNT)
            osdprint("%s:%d: sample rate index %d is past the table; %d Hz is used\n", path, r.line,
                     config_samplerate >> 4, (int)sample_rate_table[SAMPLE_RATE_COUNT - 1]);
    }
    r.flag("music", &config_music);
    std::int32_t mouse = mouse_enabled;
    r.flag("mouse", &mouse);
    mouse_enabled = (uint8)mouse;
    r.number("bpp", &config_bpp);
    // At once, so that the first frame is drawn by the renderer asked for.
    if (r.find("renderer")) {
        config_renderer = r.decimal();
        setrendermode(config_renderer);
    }
    if (r.find("brightness")) {
        std::int32_t v = r.decimal();
        config_brightness = v < 0 ? 0 : v > 15 ? 15 : v;
    }
    r.number("maxrefreshfreq", &config_maxrefreshfreq);
    for (int i = 0; i < KEY_BINDING_COUNT; i++) r.key(i);
    r.real("mousesensitivity", &config_mousesensitivity);
    return 0;
}
