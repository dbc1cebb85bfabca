// The OpenGL renderer's settings: the texture group's console variables and its filtering and
// anisotropy commands, and the "glinfo" and "dumpbuildinfo" commands of the engine group.
#include "engine/poly/glsettings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "engine/poly/settings.h"
#include "engine/poly/texcache.h"
#include "engine/render/render.h"
#include "platform/platform.h"

// Holds the values that the console can change and connects them to the console through two
// registration functions, one for the texture group and one for the engine group. Plain variables
// are written by the console itself, with onoff as the callback for those that act as switches.
// Filtering and anisotropy go through command handlers instead, because a new value has to be
// brought into range and then passed on by texturefilterapply. The information commands read
// gl_info and the build macros and print them without changing a setting.
int32 gltexture_filter = 3;
int32 gltexture_anisotropy = 1;
int32 glusetexcompr = 1;
int32 gltexturemaxsize = 0;
int32 usehightile = 1;
int32 usegoodalpha = 0;
int32 usemodels = 1;
int32 glredbluemode = 0;

#ifndef KOLTA_BUILD_CFLAGS
// The build can define these three macros as string literals; each one it leaves out falls back on
// its own, so the printed report always has text for its %s fields.
#define KOLTA_BUILD_CFLAGS "unknown"
#endif
#ifndef KOLTA_BUILD_LIBS
#define KOLTA_BUILD_LIBS "unknown"
#endif
#ifndef KOLTA_BUILD_COMPILER
#define KOLTA_BUILD_COMPILER "unknown"
#endif

namespace {

// Folds a nonzero entry, negative ones included, to 1, so 5 or -2 both read back as 1. The pointer
// is taken as an int32, so this callback suits OSD_INTEGER variables alone.
int onoff(void* value) {
    if (*(int32*)value != 0) *(int32*)value = 1;
    return 0;
}

bool samenocase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    // The loop stops at the end of the shorter string, so the two are equal just when both have
    // ended; a name that is a mere prefix of the other does not match.
    return *a == *b;
}

// Decides whether an argument is read as a number or as a name: "+2" and "-1" count as numbers, a
// lone sign or an empty string does not.
bool startsnumber(const char* s) {
    if (*s == '+' || *s == '-') s++;
    return std::isdigit((unsigned char)*s) != 0;
}

int texturemodecommand(const OsdParams* p) {
    if (p->arg_count != 1) {
        osdprint("Current texturing mode is %s\n", texture_filters[gltexture_filter].name);
        osdprint("  Vaild modes are:\n");
        for (int i = 0; i < TEXTURE_FILTER_COUNT; i++) osdprint("     %d - %s\n", i, texture_filters[i].name);
        return 0;
    }
    const char* arg = p->args[0];
    int32 mode = gltexture_filter;
    if (startsnumber(arg)) {
        const long v = std::strtol(arg, nullptr, 10);
        // Out-of-range numbers are clamped, not refused, since the result indexes texture_filters:
        // -4 becomes 0, and a number past the end becomes the last mode.
        mode = v < 0 ? 0 : v >= TEXTURE_FILTER_COUNT ? TEXTURE_FILTER_COUNT - 1 : (int32)v;
    } else {
        // A name that matches nothing leaves mode at the current setting, so nothing is applied
        // and the message below reports the unchanged mode.
        for (int i = 0; i < TEXTURE_FILTER_COUNT; i++)
            if (samenocase(arg, texture_filters[i].name)) mode = i;
    }
    if (mode != gltexture_filter) {
        gltexture_filter = mode;
        texturefilterapply();
    }
    osdprint("Texture filtering mode changed to %s\n", texture_filters[gltexture_filter].name);
    return 0;
}

int anisotropycommand(const OsdParams* p) {
    // The limit is a float in gl_info; its whole part is the highest value accepted.
    const int32 most = (int32)gl_info.max_anisotropy;
    if (p->arg_count != 1) {
        osdprint("Current texture anisotropy is %d\n", (int)gltexture_anisotropy);
        osdprint("  Maximum is %d\n", (int)most);
        return 0;
    }
    long v = std::strtol(p->args[0], nullptr, 10);
    // Falls to 0, not to the nearest limit: with a maximum of 16, an entry of 32 gives 0, and so
    // does text without a number, for which strtol returns 0. A setting below 1 stands for the
    // driver's maximum.
    if (v < 0 || v > most) v = 0;
    if ((int32)v != gltexture_anisotropy) {
        gltexture_anisotropy = (int32)v;
        texturefilterapply();
    }
    osdprint("Texture anisotropy changed to %d\n", (int)gltexture_anisotropy);
    return 0;
}

// Covers both a null string and an empty one; the null test must come first.
const char* orunknown(const char* s, const char* fallback) {
    return s && *s ? s : fallback;
}

int glinfocommand(const OsdParams*) {
    if (!deepvideomode()) {
        osdprint("glinfo: Not in OpenGL mode.\n");
        return 0;
    }
    const char* yes = "supported";
    const char* no = "not supported";
    osdprint("OpenGL Information:\n"
             " Version:  %s\n"
             " Vendor:   %s\n"
             " Renderer: %s\n"
             " Maximum anisotropy:  %.1f%s\n"
             " BGRA textures:       %s\n"
             " Texure compression:  %s\n"
             " Clamp-to-edge:       %s\n"
             " Extensions:\n",
             orunknown(gl_info.version, "0.0.0"), orunknown(gl_info.vendor, "Unknown"),
             orunknown(gl_info.renderer, "Unknown"), (double)gl_info.max_anisotropy,
             gl_info.max_anisotropy > 1.0f ? "" : " (no anisotropic filtering)", gl_info.bgra ? yes : no,
             gl_info.texture_compress ? yes : no, gl_info.clamp_to_edge ? yes : no);
    // The list is null-checked here because glextensionlines copies it into a std::string, which
    // must not be built from null. The lambda captures nothing, so it converts to the plain
    // function pointer expected.
    glextensionlines(gl_info.extensions ? gl_info.extensions : "",
                     [](const char* line) { osdprint("   %s\n", line); });
    return 0;
}

int buildinfocommand(const OsdParams*) {
    osdprint("Kolta engine compilation:\n  CFLAGS: %s\n  LIBS: %s\n  Host: %s\n  Compiler: %s\n  Built: %s\n",
             KOLTA_BUILD_CFLAGS, KOLTA_BUILD_LIBS, "unknown", KOLTA_BUILD_COMPILER, __DATE__ " " __TIME__);
    return 0;
}

} // namespace

// With "A B C D E" the callback receives "A B", "C D" and "E". The text lies in a local copy, so a
// callback must not keep the pointer after it returns.
void glextensionlines(const char* list, void (*line)(const char* text)) {
    // Two names a line: the list is cut at every second blank; what follows the last cut is a
    // line of its own unless nothing does.
    std::string copy = list;
    size_t start = 0;
    int blanks = 0;
    for (size_t i = 0; i < copy.size(); i++) {
        // The first blank of a pair raises the count to an odd number and stays in the line; the
        // second makes it even and is overwritten by a terminator.
        if (copy[i] != ' ' || ++blanks % 2) continue;
        copy[i] = 0;
        line(copy.c_str() + start);
        start = i + 1;
    }
    if (start < copy.size()) line(copy.c_str() + start);
}

void texturesettingsregister() {
    OSD_RegisterVariable("glusetexcompr", OSD_INTEGER, &glusetexcompr, 0, onoff);
    OSD_RegisterVariable("glredbluemode", OSD_INTEGER, &glredbluemode, 1, onoff);
    OSD_RegisterFunction("gltexturemode", "gltexturemode: changes the texture filtering settings",
                         texturemodecommand);
    OSD_RegisterFunction("gltextureanisotropy", "gltextureanisotropy: changes the texture anisotropy setting",
                         anisotropycommand);
    // Registered without onoff, because the value is a size exponent and folding it to 1 would
    // destroy it.
    OSD_RegisterVariable("gltexturemaxsize", OSD_INTEGER, &gltexturemaxsize, 1, nullptr);
    OSD_RegisterVariable("usegoodalpha", OSD_INTEGER, &usegoodalpha, 0, onoff);
    OSD_RegisterVariable("usemodels", OSD_INTEGER, &usemodels, 0, onoff);
    OSD_RegisterVariable("usehightile", OSD_INTEGER, &usehightile, 0, onoff);
}

void enginecommandsregister() {
    rendercommandsregister();
    OSD_RegisterFunction("dumpbuildinfo", "dumpbuildinfo: outputs engine compilation information",
                         buildinfocommand);
    // Selects among formats, so the number is kept as entered, unlike the two voxel switches
    // below.
    OSD_RegisterVariable("screencaptureformat", OSD_INTEGER, &screencaptureformat, 0, nullptr);
    OSD_RegisterVariable("novoxmips", OSD_INTEGER, &novoxmips, 0, onoff);
    OSD_RegisterVariable("usevoxels", OSD_INTEGER, &usevoxels, 0, onoff);
    OSD_RegisterFunction("glinfo", "glinfo: shows OpenGL information about the current OpenGL mode",
                         glinfocommand);
}
