// Fuzz target: any bytes as typed lines and key strokes. The first half runs as lines
// through the parser; the whole input then drives the input line, resizes and drawing,
// and the input line's cursor and scroll must stay inside their bounds throughout.
#include "console/osdstate.h"
#include "platform/form.h"
#include "platform/keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int32_t number;
uint32_t unsigned_number;
// Holds three characters and the terminator; sizeof gives the console this limit at registration,
// so a longer typed value has to be dealt with there.
char word[4];

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "console broke: %s\n", what);
    std::abort();
}

// Exactly three arguments return OSD_USAGE and other counts return 0, so typed lines reach both
// outcomes.
int echo(const OsdParams* p) {
    for (int i = 0; i < p->arg_count; i++) require(p->args[i] != nullptr, "null word");
    return p->arg_count == 3 ? OSD_USAGE : 0;
}

void drawcheck(int x, int y, const char* text, int, int) {
    require(x >= 0 && y >= 0, "drawing off the screen");
    require(std::strlen(text) <= OSD_PRINT_LIMIT, "overlong string");
}

// The cursor may equal the length, which puts it after the last character. The scroll checks keep
// it in view: with a width of 10 and a scroll of 5, cursor 14 passes and 15 aborts.
void checkinput() {
    require(osd.input_length >= 0 && osd.input_length <= OSD_LINE_LIMIT, "input length");
    require(osd.cursor >= 0 && osd.cursor <= osd.input_length, "cursor");
    require((int)std::strlen(osd.input) == osd.input_length, "input terminator");
    require(osd.input_scroll >= 0 && osd.input_scroll <= osd.cursor, "input scroll");
    require(osd.cursor - osd.input_scroll < osd.input_width, "cursor outside the view");
    require(osd.lines_used >= 1 && osd.lines_used <= osd.capacity, "lines used");
    require(osd.queued >= 0 && osd.queued <= OSD_HISTORY && osd.queued <= osd.history_count, "queue");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = false;
    // Registered once per process, since the fuzzer calls this function repeatedly; nothing here
    // resets the console between inputs.
    if (!once) {
        once = true;
        OSD_RegisterFunction("echo", nullptr, echo);
        OSD_RegisterVariable("number", OSD_INTEGER, &number, 1, nullptr);
        OSD_RegisterVariable("unumber", OSD_INTEGER, &unsigned_number, 0, nullptr);
        OSD_RegisterVariable("word", OSD_STRING, word, sizeof word, nullptr);
        osd_text_hook = drawcheck;
    }
    std::string lines(reinterpret_cast<const char*>(data), size / 2);
    // The <= runs a last empty line after a trailing newline, and one for empty input; end + 1
    // then passes the size and ends the loop.
    for (size_t start = 0; start <= lines.size();) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        osdexecute(lines.substr(start, end - start).c_str());
        start = end + 1;
    }
    static const int keys[] = {0x01, 0x1D, 0x9D, 0x2A, 0x3A, 0xC7, 0xC8, 0xC9,
                               0xCB, 0xCD, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0x0F};
    // Sent only when the console is hidden, as an earlier input may have left it open.
    if (!osdvisible()) osdkeyfilter(osdgetkey(), 1);
    for (size_t i = 0; i < size; i++) {
        uint8_t b = data[i];
        if (b < 0x80) {
            platformchar(b);
            osdkeyfilter(KEY_A, 1);
        } else if (b < 0xC0) {
            // The low four bits pick one of the 16 keys and bit 4 means release: 0x95 releases
            // keys[5], 0xC7.
            osdkeyfilter(keys[b & 15], (b & 16) ? 0 : 1);
        } else if (b < 0xF0) {
            platformchar(b);
            osddraw();
        } else if (b == 0xF0 && i + 2 < size) {
            // Sizes run from 0 x 0 to 2040 x 1020. An 0xF0 without two bytes after it falls to the
            // last branch instead.
            osdresize(data[i + 1] * 8, data[i + 2] * 4);
            i += 2;
        } else if (b == 0xF1) {
            osdrunqueued();
        } else {
            osdkeyfilter(osdgetkey(), 1);
            osdkeyfilter(osdgetkey(), 0);
        }
        checkinput();
    }
    osddraw();
    osdrunqueued();
    return 0;
}
