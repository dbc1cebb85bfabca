// The symbolic names of DirectDraw and DirectInput result codes.
#include "platform/windows/plain/resultnames.h"
#include "platform/windows/plain/winplain.h"

namespace {

template <int N> const char* lookup(const ResultName (&names)[N], uint32 code) {
    for (const ResultName& r : names)
        if (r.code == code) return r.name;
    return "Unknown error";
}

} // namespace

const char* ddrawerrorname(uint32 code) {
    return lookup(ddraw_names, code);
}

const char* dinputerrorname(uint32 code) {
    return lookup(dinput_names, code);
}
