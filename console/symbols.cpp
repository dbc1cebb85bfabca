// The symbol table: registration of commands and variables with its checks and
// messages, the three sorted lists, lookup by name ignoring case.
#include "console/osdstate.h"

#include <new>

// Commands and variables are kept as heap-allocated OsdSymbol nodes, each linked into two sorted
// lists at once: the list of all symbols and the one for its kind. A registration brings the
// console up, checks the name and the other arguments, makes sure the name is free, and only then
// allocates, fills and links the node. It returns 0 on success, or prints a message and returns
// -1. osdnamecompare supplies the case-blind order and equality that insertion, lookup and
// completion share.
OsdSymbol* osd_symbols = nullptr;
OsdSymbol* osd_functions = nullptr;
OsdSymbol* osd_variables = nullptr;

namespace {

// Takes the place of a null validator, so the validator field of a registered variable is set in
// either case.
int acceptall(void*) {
    return 0;
}

bool isnamechar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The name checks shared by both registrations; prints and returns false on failure.
bool checkname(const char* who, const char* what, const char* name) {
    if (!name) {
        osdprint("%s(): may not register a %s with a null name\n", who, what);
        return false;
    }
    if (!name[0]) {
        osdprint("%s(): may not register a %s with no name\n", who, what);
        return false;
    }
    if (name[0] >= '0' && name[0] <= '9') {
        osdprint("%s(): first character of %s name \"%s\" must not be a numeral\n", who, what, name);
        return false;
    }
    for (const char* p = name; *p; p++) {
        if (!isnamechar(*p)) {
            osdprint("%s(): illegal character in %s name \"%s\"\n", who, what, name);
            return false;
        }
    }
    return true;
}

bool checkfree(const char* who, const char* name) {
    // Lookup covers both kinds and ignores case, so a variable "Map" is refused when a function
    // "map" exists.
    if (OsdSymbol* s = osdfind(name)) {
        osdprint("%s(): \"%s\" is already defined as a %s\n", who, name,
                 s->kind == OSD_FUNCTION ? "function" : "variable");
        return false;
    }
    return true;
}

// Sorted insertion: before the first entry that compares greater.
void insertsorted(OsdSymbol** head, OsdSymbol* s, bool kind_list) {
    // link addresses the pointer that will lead to the new node, either the head or a node's next
    // field, so inserting at the front needs no special case. "Beta" passes "alpha" and stops at
    // "delta".
    OsdSymbol** link = head;
    while (*link && osdnamecompare((*link)->name, s->name) <= 0)
        link = kind_list ? &(*link)->next_kind : &(*link)->next;
    if (kind_list) {
        s->next_kind = *link;
    } else {
        s->next = *link;
    }
    *link = s;
}

void link(OsdSymbol* s) {
    // Name and kind must be set before this point: one gives the position, the other picks the
    // second list.
    insertsorted(&osd_symbols, s, false);
    insertsorted(s->kind == OSD_FUNCTION ? &osd_functions : &osd_variables, s, true);
}

} // namespace

int osdnamecompare(const char* a, const char* b, size_t limit) {
    for (size_t i = 0; i < limit; i++) {
        // Going through unsigned char keeps bytes above 127 positive, so the order does not depend
        // on whether char is signed.
        int ca = (unsigned char)a[i], cb = (unsigned char)b[i];
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        // Ends at the first difference or at a shared terminator. "Map" against "mapx" gives 0 -
        // 'x', so the shorter name sorts first.
        if (ca != cb || !ca) return ca - cb;
    }
    // Reaching the limit without a difference counts as equal, which is how completion matches
    // "os" with a limit of 2 against "osdrows".
    return 0;
}

OsdSymbol* osdfind(const char* name) {
    for (OsdSymbol* s = osd_symbols; s; s = s->next) {
        if (!osdnamecompare(s->name, name)) return s;
    }
    return nullptr;
}

namespace {

int registerfunction(const char* name, const char* help, OsdHandler handler,
                     int (*plain)(int argc, const char* const* argv)) {
    // During start-up osdinit itself registers symbols; it has set its flag by then, so this
    // nested call returns at once.
    osdinit();
    const char* who = "OSD_RegisterFunction";
    if (!checkname(who, "function", name)) return -1;
    if (!handler && !plain) {
        osdprint("%s(): may not register a null function\n", who);
        return -1;
    }
    // Must follow checkname, because the lookup reads through the name and cannot take a null.
    if (!checkfree(who, name)) return -1;
    OsdSymbol* s = new (std::nothrow) OsdSymbol{};
    if (!s) {
        osdprint("%s(): Failed registering function \"%s\"\n", who, name);
        return -1;
    }
    // Just the pointer is stored, so the caller's name, and its help text too, must outlive the
    // symbol.
    s->name = name;
    s->kind = OSD_FUNCTION;
    s->help = help ? help : "(no description for this function)";
    s->handler = handler;
    s->plain = plain;
    link(s);
    return 0;
}

} // namespace

int OSD_RegisterFunction(const char* name, const char* help, OsdHandler handler) {
    return registerfunction(name, help, handler, nullptr);
}

int osdregisterplain(const char* name, const char* help, int (*handler)(int argc, const char* const* argv)) {
    return registerfunction(name, help, nullptr, handler);
}

int OSD_RegisterVariable(const char* name, int type, void* storage, int extra, OsdValidator validator) {
    osdinit();
    const char* who = "OSD_RegisterVariable";
    if (!checkname(who, "variable", name)) return -1;
    if (type != OSD_INTEGER && type != OSD_STRING) {
        osdprint("%s(): unrecognised variable type for \"%s\"\n", who, name);
        return -1;
    }
    if (!storage) {
        osdprint("%s(): may not register a null variable\n", who);
        return -1;
    }
    // A string buffer needs room for at least its terminator.
    if (type == OSD_STRING && extra < 1) {
        osdprint("%s(): string variable \"%s\" needs a buffer size of at least 1\n", who, name);
        return -1;
    }
    if (!checkfree(who, name)) return -1;
    OsdSymbol* s = new (std::nothrow) OsdSymbol{};
    if (!s) {
        osdprint("%s(): Failed registering variable \"%s\"\n", who, name);
        return -1;
    }
    s->name = name;
    s->kind = OSD_VARIABLE;
    s->type = type;
    // The variable's value stays in the caller's memory, which must remain valid for as long as
    // the symbol is registered.
    s->storage = storage;
    s->extra = extra;
    s->validator = validator ? validator : acceptall;
    link(s);
    return 0;
}

void osdfreesymbols() {
    while (osd_symbols) {
        // The successor is read before the node is deleted. Walking this one list frees
        // everything, since the kind lists link the same nodes; their heads are then just cleared.
        OsdSymbol* next = osd_symbols->next;
        delete osd_symbols;
        osd_symbols = next;
    }
    osd_functions = nullptr;
    osd_variables = nullptr;
}
