// Writing "game.cfg": every setting in the file's own commented layout.
#include "game/config/config.h"

#include "console/console.h"

// The layout is one long format string followed by its arguments. Sizes go out as the four xdim
// and ydim numbers and never as a "resolution" index, so a mode that is not in size_table survives
// being written and read back.
int configwrite(const char* path) {
    // Opening with "w" empties an existing file at once, so the settings must already be in the
    // globals by now. On failure nothing is open and there is nothing to close.
    std::FILE* file = std::fopen(path, "w");
    if (!file) return -1;
    // A local copy, so that the console key can be replaced below without touching key_bindings.
    // The elements are unsigned because that is the type %X expects.
    unsigned k[KEY_BINDING_COUNT];
    for (int i = 0; i < KEY_BINDING_COUNT; i++) k[i] = key_bindings[i];
    // The console key is written as the console has it, so reading the file back keeps a key
    // that opens the console.
    k[KEY_CONSOLE] = (unsigned)(osdgetkey() & 255);
    // The arguments must follow the order of the conversions exactly: eleven %d, one %g for the
    // sensitivity, then twenty %X for k[0] to k[19] in the order of config_key_names. A new
    // setting needs its line and its argument at the same place, and a literal percent sign in the
    // text would have to be doubled. The leading semicolons matter as well: the reader skips a
    // line only when its very first character is one, and the keyboard map contains an '=' that
    // would otherwise be split as a setting. The sample rate is shifted back to its index, so 64
    // is written as 4.
    std::fprintf(
        file,
        "; Video mode selection\n"
        ";   0 - Windowed\n"
        ";   1 - Fullscreen\n"
        "fullscreen = %d\n"
        "\n"
        "; Video resolution\n"
        "xdim2d = %d\n"
        "ydim2d = %d\n"
        "xdim3d = %d\n"
        "ydim3d = %d\n"
        "\n"
        "; 3D-mode colour depth\n"
        "bpp = %d\n"
        "\n"
        "; Maximum OpenGL mode refresh rate (Windows only, in Hertz)\n"
        "maxrefreshfreq = %d\n"
        "\n"
        "; 3D mode brightness setting\n"
        ";   0  - lowest\n"
        ";   15 - highest\n"
        "brightness = %d\n"
        "\n"
        "; Sound sample frequency\n"
        ";   0 - 6 KHz\n"
        ";   1 - 8 KHz\n"
        ";   2 - 11.025 KHz\n"
        ";   3 - 16 KHz\n"
        ";   4 - 22.05 KHz\n"
        ";   5 - 32 KHz\n"
        ";   6 - 44.1 KHz\n"
        "samplerate = %d\n"
        "\n"
        "; Music playback\n"
        ";   0 - Off\n"
        ";   1 - On\n"
        "music = %d\n"
        "\n"
        "; Enable mouse\n"
        ";   0 - No\n"
        ";   1 - Yes\n"
        "mouse = %d\n"
        "\n"
        "; Mouse sensitivity\n"
        "mousesensitivity = %g\n"
        "\n"
        "; Key Settings\n"
        ";  Here's a map of all the keyboard scan codes: NOTE: values are listed in hex!\n"
        "; +---------------------------------------------------------------------------------------------+\n"
        "; | 01   3B  3C  3D  3E   3F  40  41  42   43  44  57  58          46                           |\n"
        "; |ESC   F1  F2  F3  F4   F5  F6  F7  F8   F9 F10 F11 F12        SCROLL                         |\n"
        "; |                                                                                             |\n"
        "; |29  02  03  04  05  06  07  08  09  0A  0B  0C  0D   0E     D2  C7  C9      45  B5  37  4A   |\n"
        "; | ` '1' '2' '3' '4' '5' '6' '7' '8' '9' '0'  -   =  BACK    INS HOME PGUP  NUMLK KP/ KP* KP-  |\n"
        "; |                                                                                             |\n"
        "; | 0F  10  11  12  13  14  15  16  17  18  19  1A  1B  2B     D3  CF  D1      47  48  49  4E   |\n"
        "; |TAB  Q   W   E   R   T   Y   U   I   O   P   [   ]    \\    DEL END PGDN    KP7 KP8 KP9 KP+   |\n"
        "; |                                                                                             |\n"
        "; | 3A   1E  1F  20  21  22  23  24  25  26  27  28     1C                     4B  4C  4D       |\n"
        "; |CAPS  A   S   D   F   G   H   J   K   L   ;   '   ENTER                    KP4 KP5 KP6    9C |\n"
        "; |                                                                                      KPENTER|\n"
        "; |  2A    2C  2D  2E  2F  30  31  32  33  34  35    36            C8          4F  50  51       |\n"
        "; |LSHIFT  Z   X   C   V   B   N   M   ,   .   /   RSHIFT          UP         KP1 KP2 KP3       |\n"
        "; |                                                                                             |\n"
        "; | 1D     38              39                  B8     9D       CB  D0   CD      52    53        |\n"
        "; |LCTRL  LALT           SPACE                RALT   RCTRL   LEFT DOWN RIGHT    KP0    KP.      |\n"
        "; +---------------------------------------------------------------------------------------------+\n"
        "\n"
        "keyforward = %X\n"
        "keybackward = %X\n"
        "keyturnleft = %X\n"
        "keyturnright = %X\n"
        "keyrun = %X\n"
        "keystrafe = %X\n"
        "keyfire = %X\n"
        "keyuse = %X\n"
        "keystandhigh = %X\n"
        "keystandlow = %X\n"
        "keylookup = %X\n"
        "keylookdown = %X\n"
        "keystrafeleft = %X\n"
        "keystraferight = %X\n"
        "key2dmode = %X\n"
        "keyviewcycle = %X\n"
        "key2dzoomin = %X\n"
        "key2dzoomout = %X\n"
        "keychat = %X\n"
        "keyconsole = %X\n"
        "\n",
        (int)config_fullscreen, (int)config_xdim2d, (int)config_ydim2d, (int)config_xdim3d,
        (int)config_ydim3d, (int)config_bpp, (int)config_maxrefreshfreq, (int)config_brightness,
        config_samplerate >> 4, (int)config_music, (int)mouse_enabled, config_mousesensitivity, k[0], k[1],
        k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9], k[10], k[11], k[12], k[13], k[14], k[15], k[16],
        k[17], k[18], k[19]);
    // "renderer" has no line of its own in the layout; one the file gave is kept at its end, so
    // that writing the file back does not drop the player's choice.
    if (config_renderer != -1)
        std::fprintf(file, "; Renderer, as read\nrenderer = %d\n", (int)config_renderer);
    // Checked before closing, because the stream may not be used after fclose. The error flag
    // stays set once a write has failed, so this single test covers all the fprintf calls above.
    bool failed = std::ferror(file) != 0;
    // Closing flushes what is still buffered, so a full disk may show up only here, even when
    // ferror reported nothing. The call is made whatever the first test found, so the file is
    // closed on both outcomes.
    if (std::fclose(file) != 0) failed = true;
    // A -1 at this point means the file was opened but may hold only part of the settings, unlike
    // the earlier -1, where it could not be opened at all.
    return failed ? -1 : 0;
}
