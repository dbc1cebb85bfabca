// The console's own symbols: "listsymbols", "help" and the "osdrows" variable.
#include "console/osdstate.h"

#include <cstdint>

namespace {

int listsymbols(const OsdParams*) {
    osdprint("Symbol listing\n  Functions:\n");
    for (OsdSymbol* s = osd_functions; s; s = s->next_kind) osdprint("%s\n", s->name);
    osdprint("\n  Variables:\n");
    for (OsdSymbol* s = osd_variables; s; s = s->next_kind) osdprint("%s\n", s->name);
    return 0;
}

int help(const OsdParams* params) {
    // Without exactly one word after the name, osdexecute answers this result by printing the help
    // text of "help" itself.
    if (params->arg_count != 1) return OSD_USAGE;
    const OsdSymbol* s = osdfind(params->args[0]);
    if (!s) {
        osdprint("Help Error: \"%s\" is not a defined variable or function\n", params->args[0]);
    } else if (s->kind == OSD_FUNCTION) {
        osdprint("%s\n", s->help);
    } else {
        // The format stops at "a" so that the inserted text can complete either "a string" or "an
        // integer".
        osdprint("\"%s\" is a%s variable\n", s->name, s->type == OSD_STRING ? " string" : "n integer");
    }
    return 0;
}

// Rows shown: read as signed, kept within 1 .. the rows the screen holds.
int validaterows(void* value) {
    // This is the candidate value, not osd.rows itself; setvariable stores it after the clamping
    // here.
    int32_t* rows = (int32_t*)value;
    if (*rows < 1) *rows = 1;
    if (*rows > osd.max_rows) *rows = osd.max_rows;
    return 0;
}

} // namespace

void osdregisterbuiltins() {
    OSD_RegisterFunction("listsymbols", "listsymbols: lists all the recognized symbols", listsymbols);
    OSD_RegisterFunction("help", "help: displays help on the named symbol", help);
    // Extra 0 makes the variable unsigned, so 4294967295 parses, reaches validaterows as -1 and is
    // stored as 1.
    OSD_RegisterVariable("osdrows", OSD_INTEGER, &osd.rows, 0, validaterows);
}
