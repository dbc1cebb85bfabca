// The process entry's Windows part: the system and desktop checks, the command line split by the
// program's rules, the window class and the named semaphore.
#include <cstring>
#include <vector>

#include "platform/windows/plain/winplain.h"
#include "platform/windows/winform.h"

HINSTANCE win_instance;

namespace {

HANDLE semaphore;
std::vector<char> line_copy;
std::vector<char*> words;

void closesemaphore() {
    if (semaphore) CloseHandle(semaphore);
    semaphore = nullptr;
}

// The version the system really is (the version calls made for old programs may answer less).
int systemversion(DWORD* major, DWORD* minor, DWORD* platform) {
    struct VersionInfo {
        ULONG size, major, minor, build, platform;
        WCHAR service_pack[128];
    } info = {};
    info.size = sizeof info;
    using GetVersionFn = LONG(WINAPI*)(VersionInfo*);
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    GetVersionFn get = ntdll ? (GetVersionFn)(void*)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    if (!get || get(&info) != 0) return -1;
    *major = info.major;
    *minor = info.minor;
    *platform = info.platform;
    return 0;
}

} // namespace

int systemprocessstart() {
    win_instance = GetModuleHandleA(nullptr);
    // A 64-bit build runs on the NT line only; Windows 7 (6.1) is the oldest that is still met.
    DWORD major = 0, minor = 0, platform = 0;
    if (systemversion(&major, &minor, &platform) != 0 || platform != VER_PLATFORM_WIN32_NT || major < 6 ||
        (major == 6 && minor < 1)) {
        MessageBoxA(nullptr, "This application must be run under 64-bit Windows 7 or better.", app_title,
                    MB_OK | MB_ICONERROR);
        return -1;
    }
    HDC dc = GetDC(nullptr);
    int bpp = dc ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    if (bpp < 8) {
        MessageBoxA(nullptr, "This application requires a desktop colour depth of 256-colours or more.",
                    app_title, MB_OK | MB_ICONERROR);
        return -1;
    }
    if (winregisterclass() != 0) return -1;
    semaphore = CreateSemaphoreA(nullptr, 1, 1, "koltaapp");
    atexit(closesemaphore);
    return 0;
}

void systemcommandline(int* argc, char*** argv) {
    const char* line = GetCommandLineA();
    if (!line) return;
    size_t n = strlen(line);
    line_copy.assign(n + 1, 0);
    words.assign(n / 2 + 2, nullptr);
    int32 count = cmdlinesplit(line, line_copy.data(), words.data(), (int32)words.size() - 1);
    words[count] = nullptr;
    *argc = count;
    *argv = words.data();
}
