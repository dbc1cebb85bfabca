// A test tool for the Windows build under wine: prints what the start-up window shows (its log
// list's lines) and the video-mode dialog's state (the check box and the chosen mode), read from
// the windows themselves. Built by scripts/windows.sh; exit 1 while there is no start-up window.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HWND found;

// Texts of another process's controls come across in the wide form; printed as UTF-8.
void printwide(const char* label, const WCHAR* text) {
    char out[4096];
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    printf("%s%s\n", label, out);
}

BOOL CALLBACK look(HWND hwnd, LPARAM) {
    char title[512];
    int n = GetWindowTextA(hwnd, title, sizeof title);
    const char suffix[] = " Startup";
    const int s = (int)sizeof suffix - 1;
    if (n >= s && strcmp(title + n - s, suffix) == 0 && GetDlgItem(hwnd, 102)) {
        found = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK lookdialog(HWND hwnd, LPARAM out) {
    if (GetDlgItem(hwnd, 101) && GetDlgItem(hwnd, 100) && GetDlgItem(hwnd, 1)) {
        *(HWND*)out = hwnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main() {
    EnumWindows(look, 0);
    if (!found) return 1;
    char text[2048];
    GetWindowTextA(found, text, sizeof text);
    printf("caption: %s\n", text);
    HWND list = GetDlgItem(found, 102);
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    WCHAR wide[2048];
    for (int i = 0; i < count; i++) {
        if (SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)(sizeof wide / sizeof wide[0]))
            continue;
        wide[0] = 0;
        SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)wide);
        printwide("line: ", wide);
    }
    printf("selected: %d of %d\n", (int)SendMessageA(list, LB_GETCURSEL, 0, 0), count);
    HWND dialog = nullptr;
    EnumChildWindows(found, lookdialog, (LPARAM)&dialog);
    if (dialog) {
        printf("fullscreen: %d\n", IsDlgButtonChecked(dialog, 100) == BST_CHECKED ? 1 : 0);
        HWND modes = GetDlgItem(dialog, 101);
        int sel = (int)SendMessageA(modes, CB_GETCURSEL, 0, 0);
        int items = (int)SendMessageA(modes, CB_GETCOUNT, 0, 0);
        wide[0] = 0;
        if (sel >= 0) SendMessageW(modes, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)wide);
        printwide("mode: ", wide);
        printf("modes: %d\n", items);
    }
    fflush(stdout);
    return 0;
}
