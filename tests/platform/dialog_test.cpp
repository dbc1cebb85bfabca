// The dialog on the in-memory start-up window: its template in pixels, the keyboard's rules
// (Tab, arrows, Enter, Escape, Space, mnemonics, type-ahead, the open list) and the pointer's
// (press and release, the open list, its scroll bar, the wheel).
#include "tests/platform/startfixture.h"

#include <string>

namespace {

std::string told; // what the dialog procedure was told: "<control><c|s> " each

void record(int control, int notification) {
    told += std::to_string(control) + (notification == DIALOG_CLICKED ? "c " : "s ");
}

class Dialog : public StartupFixture {
  protected:
    void SetUp() override {
        StartupFixture::SetUp();
        told.clear();
        ASSERT_EQ(dialogcreate(DIALOG_VIDEOMODE, record), 0);
        for (const char* t :
             {"1280x1024 8bpp", "800x600 8bpp", "640x480 8bpp", "640x400 8bpp", "320x200 8bpp"})
            dialoglistadd(DIALOG_MODELIST, t, 10 + dialoglistcount(DIALOG_MODELIST));
        dialoglistselect(DIALOG_MODELIST, 1);
        dialogshow();
        dialogfocus(DIALOG_CONTINUE);
    }
    static void key(int code, int mods = 0, int ch = 0) {
        headlessstartupkey(code, mods, ch);
        pumpevents();
    }
    static void mouse(int kind, int32 x, int32 y) {
        headlessstartupmouse(kind, x, y);
        pumpevents();
    }
    // The centre of a control, in the window.
    static void centre(int control, int32* x, int32* y) {
        int32 dx, dy, w, h, cx, cy, cw, ch;
        ASSERT_EQ(dialogrect(0, &dx, &dy, &w, &h), 0);
        ASSERT_EQ(dialogrect(control, &cx, &cy, &cw, &ch), 0);
        *x = dx + cx + cw / 2;
        *y = dy + cy + ch / 2;
    }
};

TEST_F(Dialog, TheTemplateIsLaidOutInTheFontsDialogUnits) {
    int32 x, y, w, h;
    ASSERT_EQ(dialogrect(0, &x, &y, &w, &h), 0);
    EXPECT_EQ(w, 419); // 279 x 168 units of a 6 x 13 font
    EXPECT_EQ(h, 273);
    ASSERT_EQ(dialogrect(DIALOG_CONTINUE, &x, &y, &w, &h), 0);
    EXPECT_EQ(x, 210);
    EXPECT_EQ(y, 236);
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 28);
    ASSERT_EQ(dialogrect(DIALOG_MODELIST, &x, &y, &w, &h), 0);
    EXPECT_EQ(x, 75);
    EXPECT_EQ(y, 46);
    EXPECT_EQ(w, 113);
    EXPECT_EQ(h, DIALOG_FIELD_HEIGHT); // closed
    EXPECT_EQ(dialogrect(555, &x, &y, &w, &h), -1);
    ASSERT_EQ(dialogmove(DIALOG_EXIT, 1, 2, 3, 4), 0);
    ASSERT_EQ(dialogrect(DIALOG_EXIT, &x, &y, &w, &h), 0);
    EXPECT_EQ(x + y + w + h, 10);

    EXPECT_EQ(dialogcreate(DIALOG_VIDEOMODE, record), -1); // one at a time
    dialogdestroy();
    EXPECT_EQ(dialogexists(), 0);
    EXPECT_EQ(dialogcreate(1999, record), -1);
    startupwindowclose();
    EXPECT_EQ(dialogcreate(DIALOG_VIDEOMODE, record), -1);
}

TEST_F(Dialog, KeyboardFollowsTheUsualRules) {
    struct Step {
        int code, mods, ch;
        int focus;         // control focused afterwards
        int selection;     // list selection afterwards
        int dropped;       // the list is open afterwards
        const char* heard; // what the procedure was told by this key
    };
    const int S = STARTKEY_SHIFT, A = STARTKEY_ALT, C = STARTKEY_CTRL;
    const Step steps[] = {
        {KEY_TAB, 0, 0, DIALOG_EXIT, 1, 0, ""},
        {KEY_TAB, 0, 0, DIALOG_FULLSCREEN, 1, 0, ""},
        {KEY_TAB, 0, 0, DIALOG_MODELIST, 1, 0, ""},
        {KEY_TAB, S, 0, DIALOG_FULLSCREEN, 1, 0, ""},
        {KEY_SPACE, 0, 0, DIALOG_FULLSCREEN, 1, 0, "100c "},
        {KEY_DOWN, 0, 0, DIALOG_MODELIST, 1, 0, ""},      // arrows walk the controls...
        {KEY_DOWN, 0, 0, DIALOG_MODELIST, 2, 0, "101s "}, // ...and step a list's choice
        {KEY_UP, 0, 0, DIALOG_MODELIST, 1, 0, "101s "},
        {KEY_HOME, 0, 0, DIALOG_MODELIST, 0, 0, "101s "},
        {KEY_HOME, 0, 0, DIALOG_MODELIST, 0, 0, ""},
        {KEY_6, 0, '6', DIALOG_MODELIST, 2, 0, "101s "}, // type-ahead
        {KEY_6, 0, '6', DIALOG_MODELIST, 3, 0, "101s "},
        {KEY_END, 0, 0, DIALOG_MODELIST, 4, 0, "101s "},
        {KEY_DOWN, A, 0, DIALOG_MODELIST, 4, 1, ""}, // the open list moves a highlight only
        {KEY_UP, 0, 0, DIALOG_MODELIST, 4, 1, ""},
        {KEY_ESCAPE, 0, 0, DIALOG_MODELIST, 4, 0, ""}, // closes it unchanged
        {KEY_F4, 0, 0, DIALOG_MODELIST, 4, 1, ""},
        {KEY_UP, 0, 0, DIALOG_MODELIST, 4, 1, ""},
        {KEY_UP, 0, 0, DIALOG_MODELIST, 4, 1, ""},
        {KEY_ENTER, 0, 0, DIALOG_MODELIST, 2, 0, "101s "}, // chooses the highlight
        {KEY_F, A, 'f', DIALOG_FULLSCREEN, 2, 0, "100c "},
        {KEY_M, A, 'm', DIALOG_MODELIST, 2, 0, ""}, // a label hands on the focus
        {KEY_TAB, 0, 0, DIALOG_CONTINUE, 2, 0, ""},
        {KEY_RIGHT, 0, 0, DIALOG_EXIT, 2, 0, ""},
        {KEY_ENTER, 0, 0, DIALOG_EXIT, 2, 0, "2c "}, // the focused push button is the default
        {KEY_LEFT, 0, 0, DIALOG_CONTINUE, 2, 0, ""},
        {KEY_X, 0, 'x', DIALOG_CONTINUE, 2, 0, "2c "}, // a button lets mnemonics through
        {KEY_ESCAPE, 0, 0, DIALOG_CONTINUE, 2, 0, "2c "},
        {KEY_C, A, 'c', DIALOG_CONTINUE, 2, 0, "1c "},
        {KEY_X, C, 'x', DIALOG_CONTINUE, 2, 0, ""},
        {KEY_TAB, S, 0, DIALOG_MODELIST, 2, 0, ""},
        {KEY_ENTER, 0, 0, DIALOG_MODELIST, 2, 0, "1c "}, // elsewhere Enter means Continue
    };
    int n = 0;
    for (const Step& s : steps) {
        told.clear();
        key(s.code, s.mods, s.ch);
        SCOPED_TRACE("step " + std::to_string(n++));
        EXPECT_EQ(dialogfocused(), s.focus);
        EXPECT_EQ(dialoglistselection(DIALOG_MODELIST), s.selection);
        EXPECT_EQ(dialog_state.dropped, s.dropped);
        EXPECT_EQ(told, s.heard);
    }
    EXPECT_EQ(dialogcheckget(DIALOG_FULLSCREEN), 0); // toggled twice
}

TEST_F(Dialog, PointerPressesOnReleaseAndTheListDropsDown) {
    int32 x, y;
    centre(DIALOG_FULLSCREEN, &x, &y);
    headlessstartupclick(x, y);
    pumpevents();
    EXPECT_EQ(told, "100c ");
    EXPECT_EQ(dialogcheckget(DIALOG_FULLSCREEN), 1);
    EXPECT_EQ(dialogfocused(), DIALOG_FULLSCREEN);

    // Released away from the button, a press does nothing.
    told.clear();
    centre(DIALOG_CONTINUE, &x, &y);
    mouse(SM_DOWN, x, y);
    EXPECT_EQ(dialog_state.pressed_in, 1);
    mouse(SM_MOVE, x + 200, y);
    EXPECT_EQ(dialog_state.pressed_in, 0);
    mouse(SM_UP, x + 200, y);
    EXPECT_EQ(told, "");
    headlessstartupclick(x, y);
    pumpevents();
    EXPECT_EQ(told, "1c ");

    // A click on the field opens the list; a row under the pointer is chosen on release.
    told.clear();
    centre(DIALOG_MODELIST, &x, &y);
    headlessstartupclick(x, y);
    pumpevents();
    ASSERT_EQ(dialog_state.dropped, 1);
    EXPECT_EQ(dialog_state.hot, 1);
    int32 rows;
    StartupRect r = dialogdroprect(&rows);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(r.y, dialogcontrolrect(3).y + DIALOG_FIELD_HEIGHT); // below the field
    int32 row3 = r.y + 1 + 3 * 13 + 6;
    mouse(SM_MOVE, x, row3);
    EXPECT_EQ(dialog_state.hot, 3);
    EXPECT_EQ(told, "");
    headlessstartupclick(x, row3);
    pumpevents();
    EXPECT_EQ(dialog_state.dropped, 0);
    EXPECT_EQ(dialoglistselection(DIALOG_MODELIST), 3);
    EXPECT_EQ(told, "101s ");

    // A press elsewhere closes it unchanged; the wheel steps the focused list.
    told.clear();
    headlessstartupclick(x, y);
    headlessstartupclick(10, 10);
    pumpevents();
    EXPECT_EQ(dialog_state.dropped, 0);
    EXPECT_EQ(dialoglistselection(DIALOG_MODELIST), 3);
    mouse(SM_WHEEL_DOWN, 10, 10);
    EXPECT_EQ(dialoglistselection(DIALOG_MODELIST), 4);
    EXPECT_EQ(told, "101s ");
}

TEST_F(Dialog, ALongListScrollsByItsBarAndTheWheel) {
    dialoglistclear(DIALOG_MODELIST);
    for (int i = 0; i < 60; i++) dialoglistadd(DIALOG_MODELIST, ("mode " + std::to_string(i)).c_str(), i);
    dialoglistselect(DIALOG_MODELIST, 59);
    int32 x, y;
    centre(DIALOG_MODELIST, &x, &y);
    headlessstartupclick(x, y);
    pumpevents();
    ASSERT_EQ(dialog_state.dropped, 1);
    int32 rows;
    StartupRect r = dialogdroprect(&rows);
    ASSERT_LT(rows, 60);
    EXPECT_LE(r.y + r.h, startup_window.height); // inside the window
    EXPECT_EQ(dialog_state.drop_top, 60 - rows); // the chosen row is in view
    StartupScroll bar = startupscrollbar(r, 60, rows, dialog_state.drop_top);
    mouse(SM_DOWN, bar.x + 3, bar.y + 3); // the upper arrow
    mouse(SM_UP, bar.x + 3, bar.y + 3);
    EXPECT_EQ(dialog_state.drop_top, 60 - rows - 1);
    mouse(SM_WHEEL_UP, x, r.y + 20);
    EXPECT_EQ(dialog_state.drop_top, 60 - rows - 4);
    // Dragging the thumb to the top shows the first rows.
    bar = startupscrollbar(r, 60, rows, dialog_state.drop_top);
    mouse(SM_DOWN, bar.x + 3, bar.thumb_y + 2);
    mouse(SM_MOVE, bar.x + 3, bar.y);
    mouse(SM_UP, bar.x + 3, bar.y);
    EXPECT_EQ(dialog_state.drop_top, 0);
    EXPECT_EQ(dialog_state.dropped, 1);
    EXPECT_EQ(told, "");
}

} // namespace
