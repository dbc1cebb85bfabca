// The start-up window and the video-mode dialog as the system's own dialogs (resources 1000 and
// 2000): the common state (platform/startform.h) is what they show, and what their controls do
// is told back to it, so the log list, the layout and the dialog's reactions are those of every
// form while the keyboard and the pointer are the system's own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/startform.h"
#include "platform/windows/winform.h"

namespace {

constexpr int START_DIALOG = 1000;
constexpr int PICTURE = 100, TITLE = 101, LOG = 102;

HWND start_window;
HWND mode_dialog;
std::vector<std::string> shown_lines; // what the list box holds
int32 shown_first = -1;               // log_list.first when the list box was filled
std::vector<std::string> shown_items; // what the mode list holds
int32 shown_selection = -2;
int32 syncing; // the controls are being set from the state: their notifications are not the user's

StartupWindow& sw = startup_window;
DialogState& ds = dialog_state;

void place(HWND parent, int id, const StartupRect& r) {
    HWND c = GetDlgItem(parent, id);
    if (c) MoveWindow(c, r.x, r.y, r.w, r.h, TRUE);
}

void sizeclient(int32 width, int32 height) {
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, (DWORD)GetWindowLongPtrA(start_window, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongPtrA(start_window, GWL_EXSTYLE));
    const int32 w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(start_window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void arrange() {
    BITMAP bm = {};
    HBITMAP picture = (HBITMAP)SendDlgItemMessageA(start_window, PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0);
    if (picture) GetObjectA(picture, sizeof bm, &bm);
    place(start_window, PICTURE, {0, 0, (int32)bm.bmWidth, (int32)bm.bmHeight});
    place(start_window, TITLE, sw.text);
    place(start_window, LOG, sw.list);
    sizeclient(sw.width, sw.height);
}

// The list box follows log_list: new lines are added, a rewritten last line replaced; when the
// oldest lines have gone, the whole list is filled again.
void synclog() {
    HWND list = GetDlgItem(start_window, LOG);
    if (!list) return;
    const int32 count = log_list.count;
    if (shown_first != log_list.first || (int32)shown_lines.size() > count) {
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        shown_lines.clear();
        shown_first = log_list.first;
    }
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int32 i = 0; i < count; i++) {
        const char* line = loglistline(&log_list, i);
        if (i < (int32)shown_lines.size()) {
            if (shown_lines[(size_t)i] == line) continue;
            SendMessageA(list, LB_DELETESTRING, (WPARAM)i, 0);
            SendMessageA(list, LB_INSERTSTRING, (WPARAM)i, (LPARAM)line);
            shown_lines[(size_t)i] = line;
        } else {
            SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
            shown_lines.push_back(line);
        }
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    if (sw.log_selected >= 0) SendMessageA(list, LB_SETCURSEL, (WPARAM)sw.log_selected, 0);
    EnableWindow(list, sw.log_enabled);
    if (!mode_dialog) InvalidateRect(list, nullptr, TRUE);
}

int32 controlindex(int id) {
    for (int32 i = 0; i < ds.count; i++)
        if (ds.controls[i].id == id) return i;
    return -1;
}

INT_PTR CALLBACK modeproc(HWND hwnd, UINT message, WPARAM wp, LPARAM) {
    if (message == WM_INITDIALOG) return FALSE; // the focus is set from the state
    if (message != WM_COMMAND || syncing || !ds.open || !ds.proc || hwnd != mode_dialog) return FALSE;
    const int id = LOWORD(wp), code = HIWORD(wp);
    if (id == DIALOG_FULLSCREEN && code == BN_CLICKED) {
        dialogcheckset(DIALOG_FULLSCREEN, IsDlgButtonChecked(hwnd, DIALOG_FULLSCREEN) == BST_CHECKED);
        ds.proc(DIALOG_FULLSCREEN, DIALOG_CLICKED);
    } else if (id == DIALOG_MODELIST && code == CBN_SELCHANGE) {
        const int item = (int)SendDlgItemMessageA(hwnd, DIALOG_MODELIST, CB_GETCURSEL, 0, 0);
        if (item != ds.selection) {
            dialoglistselect(DIALOG_MODELIST, item);
            shown_selection = ds.selection;
            ds.proc(DIALOG_MODELIST, DIALOG_SELCHANGE);
        }
    } else if ((id == DIALOG_CONTINUE || id == DIALOG_EXIT) && code == BN_CLICKED) {
        ds.proc(id, DIALOG_CLICKED);
    } else {
        return FALSE;
    }
    sw.dirty = 1;
    return TRUE;
}

void syncmode() {
    if (!ds.open || !ds.shown) {
        if (mode_dialog) DestroyWindow(mode_dialog);
        mode_dialog = nullptr;
        return;
    }
    int created = 0;
    if (!mode_dialog) {
        mode_dialog =
            CreateDialogParamA(win_instance, MAKEINTRESOURCEA(DIALOG_VIDEOMODE), start_window, modeproc, 0);
        if (!mode_dialog) return;
        // Above the log list, which it covers while it is open.
        SetWindowPos(mode_dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        shown_items.clear();
        shown_selection = -2;
        created = 1;
    }
    syncing = 1;
    // The dialog and its controls where the state has them (the dialog's procedure moves them).
    MoveWindow(mode_dialog, ds.x, ds.y, ds.w, ds.h, TRUE);
    for (int32 i = 0; i < ds.count; i++) {
        const DialogControl& c = ds.controls[i];
        if (c.id <= 0) continue;
        HWND h = GetDlgItem(mode_dialog, c.id);
        if (!h) continue;
        // A drop-down list keeps the height its open list needs.
        MoveWindow(h, c.x, c.y, c.w, c.kind == DK_DROPLIST ? 160 : c.h, TRUE);
        if (c.kind == DK_CHECK) CheckDlgButton(mode_dialog, c.id, c.checked ? BST_CHECKED : BST_UNCHECKED);
    }
    HWND list = GetDlgItem(mode_dialog, DIALOG_MODELIST);
    bool same = (int32)shown_items.size() == ds.item_count;
    for (int32 i = 0; same && i < ds.item_count; i++) same = shown_items[(size_t)i] == ds.items[i].text;
    if (!same) {
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        shown_items.clear();
        for (int32 i = 0; i < ds.item_count; i++) {
            SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)ds.items[i].text);
            shown_items.push_back(ds.items[i].text);
        }
        shown_selection = -2;
    }
    if (shown_selection != ds.selection) {
        SendMessageA(list, CB_SETCURSEL, (WPARAM)ds.selection, 0);
        shown_selection = ds.selection;
    }
    syncing = 0;
    if (created) {
        ShowWindow(mode_dialog, SW_SHOW);
        const int32 focus = ds.focus >= 0 ? ds.focus : controlindex(DIALOG_CONTINUE);
        if (focus >= 0) {
            HWND h = GetDlgItem(mode_dialog, ds.controls[focus].id);
            if (h) SendMessageA(mode_dialog, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
        }
    }
}

INT_PTR CALLBACK startproc(HWND hwnd, UINT message, WPARAM wp, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_CLOSE: startupcloserequest(); return TRUE;
    case WM_DESTROY:
        if (hwnd == start_window) {
            start_window = nullptr;
            mode_dialog = nullptr;
        }
        return TRUE;
    case WM_COMMAND:
        // Enter and Escape in the window press the dialog's Continue and Exit.
        if ((LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) && mode_dialog && ds.open && ds.proc) {
            ds.proc(LOWORD(wp) == IDOK ? DIALOG_CONTINUE : DIALOG_EXIT, DIALOG_CLICKED);
            sw.dirty = 1;
        }
        return TRUE;
    default: return FALSE;
    }
}

int wcanopen() {
    return FORM_CAN;
}

int wopen(int32, int32) {
    if (!win_instance) win_instance = GetModuleHandleA(nullptr);
    start_window = CreateDialogParamA(win_instance, MAKEINTRESOURCEA(START_DIALOG), nullptr, startproc, 0);
    if (!start_window) return -1;
    SetDlgItemTextA(start_window, TITLE, sw.title_line);
    shown_lines.clear();
    shown_first = -1;
    arrange();
    ShowWindow(start_window, SW_SHOW);
    UpdateWindow(start_window);
    return 0;
}

void wclose() {
    if (mode_dialog) DestroyWindow(mode_dialog);
    mode_dialog = nullptr;
    if (start_window) DestroyWindow(start_window);
    start_window = nullptr;
    shown_lines.clear();
}

void wredraw() {
    if (!start_window) return;
    SetDlgItemTextA(start_window, TITLE, sw.title_line);
    synclog();
    syncmode();
}

void wresize(int32, int32) {
    if (start_window) arrange();
}

void wsettitle(const char* caption) {
    if (start_window) SetWindowTextA(start_window, caption);
}

int wctrlheld() {
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) ? 1 : 0;
}

} // namespace

int startupdialogmessage(MSG* msg) {
    if (mode_dialog && IsDialogMessageA(mode_dialog, msg)) return 1;
    return start_window && IsDialogMessageA(start_window, msg);
}

extern const StartForm windows_startform;
const StartForm windows_startform = {
    "windows", wcanopen, wopen, wclose, windowpump, wredraw, wresize, wsettitle, wctrlheld, &windows_form,
};
