// The start-up window as the SDL form paints it, looked at without a display: the picture, the
// centred title, the highlighted last line, the dialog over the area beside the picture, and
// every control's text fitting its control.
#include "tests/platform/startfixture.h"

#include <string>
#include <vector>

#include "platform/sdl/startpaint.h"

namespace {

constexpr uint32 INK = 0x000000, SELECTED = 0x2A5DB0;

struct Picture {
    std::vector<uint32> px;
    int32 w = 0, h = 0;
    uint32 at(int32 x, int32 y) const { return px[(size_t)y * w + x]; }
    // The columns holding the colour within a rectangle: first and last, -1 when none.
    void columns(const StartupRect& r, uint32 colour, int32* first, int32* last) const {
        *first = *last = -1;
        for (int32 x = r.x; x < r.x + r.w; x++)
            for (int32 y = r.y; y < r.y + r.h; y++)
                if (at(x, y) == colour) {
                    if (*first < 0) *first = x;
                    *last = x;
                }
    }
};

Picture paint() {
    Picture p;
    p.w = startup_window.width;
    p.h = startup_window.height;
    p.px.assign((size_t)p.w * p.h, 0xFFFFFFFF);
    PaintTarget t = {p.px.data(), p.w, p.h};
    startpaint(t);
    return p;
}

class StartupPaint : public StartupFixture {};

TEST_F(StartupPaint, PictureTitleAndTheLastLineThenTheDialogOverTheArea) {
    std::vector<uint8> bmp = testbmp(8, 240, 320, false);
    ASSERT_EQ(startupwindowpicture(bmp.data(), (int32)bmp.size(), "p.bmp"), 0);
    for (int i = 0; i < 30; i++) logprintf("line %d\n", i);
    Picture p = paint();
    ASSERT_EQ(p.w, 616);
    EXPECT_EQ(p.at(0, 0), testcolour(8, 0, 0));
    EXPECT_EQ(p.at(239, 319), testcolour(8, 239, 319));
    for (uint32 v : p.px) ASSERT_NE(v, 0xFFFFFFFFu); // every pixel painted

    // The title is centred over the list.
    const StartupWindow& sw = startup_window;
    int32 first, last;
    p.columns(sw.text, INK, &first, &last);
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2, sw.text.x + sw.text.w / 2, 2);
    // The last line is selected: its row is highlighted, and no other.
    int32 rows = startuploglines(), y = sw.list.y + 1 + (rows - 1) * STARTUP_LINE_HEIGHT;
    EXPECT_EQ(p.at(sw.list.x + 100, y + 1), SELECTED);
    EXPECT_NE(p.at(sw.list.x + 100, y - 2), SELECTED);

    // The dialog covers the title and the list.
    ASSERT_EQ(dialogcreate(DIALOG_VIDEOMODE, [](int, int) {}), 0);
    dialogmove(0, sw.area.x, sw.area.y, sw.area.w, sw.area.h);
    dialoglistadd(DIALOG_MODELIST, "1280x1024 32bpp", 0);
    dialoglistselect(DIALOG_MODELIST, 0);
    dialogshow();
    dialogfocus(DIALOG_MODELIST);
    p = paint();
    EXPECT_EQ(p.at(0, 0), testcolour(8, 0, 0));
    p.columns(sw.list, SELECTED, &first, &last);
    // Only the focused field is highlighted now.
    StartupRect field = dialogcontrolrect(3);
    EXPECT_GE(first, field.x);
    EXPECT_LT(last, field.x + field.w);
    // The whole text of the longest kind of mode shows in the field, left of its button.
    StartupRect text = painttextarea(DK_DROPLIST, field);
    p.columns(text, 0xFFFFFF, &first, &last);
    ASSERT_GE(first, 0);
    EXPECT_EQ(last - first + 1, fonttextwidth("1280x1024 32bpp", 0) - 1); // '1' leaves its first column clear
}

TEST_F(StartupPaint, EveryTextFitsItsControl) {
    ASSERT_EQ(dialogcreate(DIALOG_VIDEOMODE, [](int, int) {}), 0);
    EXPECT_LE(fonttextwidth(startup_window.title_line, 0), startup_window.text.w);
    for (int32 i = 0; i < dialog_state.count; i++) {
        const DialogControl& k = dialog_state.controls[i];
        StartupRect r = dialogcontrolrect(i), area = painttextarea(k.kind, r);
        SCOPED_TRACE(k.text);
        EXPECT_GE(area.x, r.x);
        EXPECT_LE(area.x + area.w, r.x + r.w);
        // Mode texts are at most four digits by four, and two for the depth.
        const char* text = k.kind == DK_DROPLIST ? "1599x1199 32bpp" : k.text;
        EXPECT_LE(fonttextwidth(text, 1), area.w);
    }
}

} // namespace
