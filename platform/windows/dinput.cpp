// DirectInput, loaded from "DINPUT.DLL" at run time: the keyboard, mouse and joystick as
// buffered devices, taken and released with the window, read at every pump into the platform's
// key, mouse and joystick state.
// The Windows header first: the others build on it.
#include "platform/windows/winform.h"

// Has to come before dinput.h, which chooses its declarations by it, and agrees with the version
// passed to DirectInputCreateA in dinputstart.
#define DIRECTINPUT_VERSION 0x0500
#include <dinput.h>

#include <cstdio>
#include <cstring>

#include "platform/windows/plain/winplain.h"

namespace {

using CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, LPDIRECTINPUTA*, LPUNKNOWN);

// Indexes into devices, so the order must match the rows of that table.
enum { DEVICE_KEYBOARD, DEVICE_MOUSE, DEVICE_JOYSTICK, DEVICE_COUNT };

// Name and format are fixed. An enumeration fills guid and found, createdevice makes the device
// and its event, and acquired follows the result of the latest Acquire.
struct Device {
    const char* name;
    const DIDATAFORMAT* format;
    GUID guid;
    int32 found;
    IDirectInputDevice2A* device;
    HANDLE event;
    // While this is 0, dinputstep tries to acquire the device again before reading it.
    int32 acquired;
};

Device devices[DEVICE_COUNT] = {
    {"keyboard", &c_dfDIKeyboard, {}, 0, nullptr, nullptr, 0},
    {"mouse", &c_dfDIMouse, {}, 0, nullptr, nullptr, 0},
    {"joystick", &c_dfDIJoystick, {}, 0, nullptr, nullptr, 0},
};

HMODULE library;
IDirectInputA* di;
// Set only once every step of dinputstart has succeeded; dinputtake and dinputstep do nothing
// before that.
int32 started;
uint16 joystick_vendor, joystick_product;
int32 joystick_gamepad;
// Indexed by the key's offset in the keyboard data; names are in the OEM code page and cut to 23
// characters plus the terminator.
char key_names[256][24];

// Sizes both the device's own buffer and the arrays in readdevice, so one read can empty a full
// buffer.
constexpr int EVENTS_PER_READ = 32;

const char* diname(HRESULT r) {
    return dinputerrorname((uint32)r);
}

// Logs success codes other than DI_OK; callers have dealt with failures already. The format must
// take exactly one string.
void warn(const char* format, HRESULT r) {
    if (r != DI_OK) logprintf(format, diname(r));
}

BOOL CALLBACK listdevice(LPCDIDEVICEINSTANCEA instance, LPVOID) {
    const char* kind;
    int slot = -1;
    // The low byte is the device type and the next one the subtype: 0x0404 is a joystick of the
    // gamepad kind. The mask also drops higher flag bits, such as the one for HID devices.
    switch (instance->dwDevType & 0xFF) {
    case DIDEVTYPE_KEYBOARD:
        kind = "KEYBOARD";
        slot = DEVICE_KEYBOARD;
        break;
    case DIDEVTYPE_MOUSE:
        kind = "MOUSE";
        slot = DEVICE_MOUSE;
        break;
    case DIDEVTYPE_JOYSTICK:
        joystick_gamepad = ((instance->dwDevType >> 8) & 0xFF) == DIDEVTYPEJOYSTICK_GAMEPAD;
        kind = joystick_gamepad ? "GAMEPAD" : "JOYSTICK";
        slot = DEVICE_JOYSTICK;
        // For such devices the first GUID field packs two numbers: 0x56781234 gives vendor 0x1234
        // and product 0x5678.
        joystick_vendor = (uint16)(instance->guidProduct.Data1 & 0xFFFF);
        joystick_product = (uint16)(instance->guidProduct.Data1 >> 16);
        break;
    default: kind = "OTHER"; break;
    }
    logprintf("    * %s: %s\n", kind, instance->tszProductName);
    // The last device of each kind is the one used.
    if (slot >= 0) {
        devices[slot].guid = instance->guidInstance;
        devices[slot].found = 1;
    }
    return DIENUM_CONTINUE;
}

BOOL CALLBACK listobject(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID) {
    // The axis and button masks each cover two variants, relative or absolute and push or toggle,
    // hence the bit tests instead of equality. Objects of other types are passed over.
    DWORD type = DIDFT_GETTYPE(object->dwType);
    if (type & DIDFT_AXIS)
        joystickaddobject(JOY_AXIS, object->dwOfs, object->tszName);
    else if (type & DIDFT_BUTTON)
        joystickaddobject(JOY_BUTTON, object->dwOfs, object->tszName);
    else if (type & DIDFT_POV)
        joystickaddobject(JOY_HAT, object->dwOfs, object->tszName);
    return DIENUM_CONTINUE;
}

void dinputstop();

// Undoes the whole start, not just the failing step. Once it returns, the devices, di and the DLL
// are gone, so callers can only pass the -1 on.
int fail(const char* what, HRESULT r) {
    errorbox("%s: %s", what, diname(r));
    dinputstop();
    return -1;
}

// Leaves the device configured but not acquired. Success codes other than DI_OK are logged and do
// not stop the start.
int createdevice(int i) {
    Device& d = devices[i];
    logprintf("  - Creating %s device\n", d.name);
    IDirectInputDeviceA* plain = nullptr;
    HRESULT r = di->CreateDevice(d.guid, &plain, nullptr);
    if (FAILED(r)) return fail("Failed creating device", r);
    warn("    Created device with warning: %s\n", r);
    // CreateDevice hands out the first interface version, while Poll belongs to the second. The
    // queried pointer holds its own reference, so the plain one is released whether or not the
    // query worked.
    r = plain->QueryInterface(IID_IDirectInputDevice2A, (void**)&d.device);
    plain->Release();
    if (FAILED(r)) {
        d.device = nullptr;
        return fail("Failed querying DirectInput2 interface for device", r);
    }
    warn("    Queried IDirectInputDevice2 interface with warning: %s\n", r);
    // Format, event and buffer size are all set here because DirectInput refuses these changes on
    // an acquired device.
    r = d.device->SetDataFormat(d.format);
    if (FAILED(r)) return fail("Failed setting data format", r);
    warn("    Set data format with warning: %s\n", r);
    d.event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!d.event) {
        errorbox("Couldn't create event object");
        dinputstop();
        return -1;
    }
    r = d.device->SetEventNotification(d.event);
    if (FAILED(r)) return fail("Failed setting event object", r);
    warn("    Set event object with warning: %s\n", r);
    DIPROPDWORD size = {};
    size.diph.dwSize = sizeof size;
    size.diph.dwHeaderSize = sizeof size.diph;
    size.diph.dwHow = DIPH_DEVICE;
    // The default buffer size is 0, with which GetDeviceData has no events to deliver.
    size.dwData = EVENTS_PER_READ;
    r = d.device->SetProperty(DIPROP_BUFFERSIZE, &size.diph);
    if (FAILED(r)) return fail("Failed setting buffering", r);
    warn("    Set buffering with warning: %s\n", r);
    d.acquired = 0;
    return 0;
}

void readkeynames() {
    IDirectInputDevice2A* k = devices[DEVICE_KEYBOARD].device;
    // Codes the keyboard has no object for keep an empty name.
    memset(key_names, 0, sizeof key_names);
    for (int code = 0; code < 256 && k; code++) {
        DIDEVICEOBJECTINSTANCEA o = {};
        o.dwSize = sizeof o;
        if (k->GetObjectInfo(reinterpret_cast<LPDIDEVICEOBJECTINSTANCEA>(&o), (DWORD)code, DIPH_BYOFFSET) ==
            DI_OK) {
            char oem[260];
            // The length includes the terminator, so oem ends up as a complete string.
            CharToOemBuffA(o.tszName, oem, (DWORD)strlen(o.tszName) + 1);
            snprintf(key_names[code], sizeof key_names[code], "%s", oem);
        }
    }
}

// Returns 0 at once when already started. A keyboard is required; a missing mouse or joystick is
// simply left out.
int dinputstart() {
    if (started) return 0;
    logprintf("Initialising DirectInput...\n");
    logprintf("  - Loading DINPUT.DLL\n");
    library = LoadLibraryA("DINPUT.DLL");
    if (!library) {
        winerror("Error loading DINPUT.DLL");
        return -1;
    }
    CreateFn create = (CreateFn)(void*)GetProcAddress(library, "DirectInputCreateA");
    if (!create) {
        winerror("Error fetching DirectInputCreateA()");
        dinputstop();
        return -1;
    }
    logprintf("  - Creating DirectInput object\n");
    HRESULT r = create(win_instance, 0x0500, &di, nullptr);
    if (FAILED(r)) {
        di = nullptr;
        return fail("DirectInputCreateA() failed", r);
    }
    warn("    Created DirectInput object with warning: %s\n", r);
    logprintf("  - Enumerating attached input devices\n");
    // The table outlives a stop, so a device unplugged since the last start would otherwise still
    // count as found.
    for (Device& d : devices) d.found = 0;
    r = di->EnumDevices(0, listdevice, nullptr, DIEDFL_ATTACHEDONLY);
    if (FAILED(r)) return fail("Failed enumerating attached input devices", r);
    warn("    Enumerated input devices with warning: %s\n", r);
    if (!devices[DEVICE_KEYBOARD].found) {
        errorbox("No keyboard detected!");
        dinputstop();
        return -1;
    }
    // No clean-up is needed on failure: createdevice has already run dinputstop.
    for (int i = 0; i < DEVICE_COUNT; i++)
        if (devices[i].found && createdevice(i) != 0) return -1;
    if (devices[DEVICE_JOYSTICK].device) {
        IDirectInputDevice2A* j = devices[DEVICE_JOYSTICK].device;
        DIDEVCAPS caps = {};
        caps.dwSize = sizeof caps;
        r = j->GetCapabilities(&caps);
        if (FAILED(r)) return fail("Failed getting joystick capabilities", r);
        warn("    Fetched joystick capabilities with warning: %s\n", r);
        logprintf("Joystick has %d axes, %d buttons, and %d hat(s).\n", (int)caps.dwAxes, (int)caps.dwButtons,
                  (int)caps.dwPOVs);
        // Must precede EnumObjects, whose callback adds the axes, buttons and hats to the joystick
        // being described.
        joystickreset(joystick_vendor, joystick_product);
        r = j->EnumObjects(listobject, nullptr, DIDFT_ALL);
        if (FAILED(r)) return fail("Failed getting joystick features", r);
        warn("    Fetched joystick features with warning: %s\n", r);
    }
    readkeynames();
    started = 1;
    return 0;
}

// Also the clean-up for a start that failed partway, hence the test on each resource. Without a
// loaded DLL it does nothing, so a second call is harmless.
void dinputstop() {
    if (!library) return;
    logprintf("Uninitialising DirectInput...\n");
    // Has to run while started is set and the devices exist, since dinputtake checks both; it lets
    // go of held input too.
    if (started) dinputtake(0);
    joystickreset(0, 0);
    for (int i = 0; i < DEVICE_COUNT; i++) {
        Device& d = devices[i];
        if (d.device) {
            logprintf("  - Releasing %s device\n", d.name);
            if (i != DEVICE_KEYBOARD) d.device->SetEventNotification(nullptr);
            d.device->Unacquire();
            d.device->Release();
            d.device = nullptr;
        }
        // Closed after the device is released, so that no live device refers to a closed event.
        if (d.event) CloseHandle(d.event);
        d.event = nullptr;
        d.acquired = 0;
    }
    if (di) {
        logprintf("  - Releasing DirectInput object\n");
        di->Release();
        di = nullptr;
    }
    logprintf("  - Unloading DINPUT.DLL\n");
    FreeLibrary(library);
    library = nullptr;
    started = 0;
}

void dinputreleaseall() {
    joystickreleaseall();
}

void readdevice(int i) {
    Device& d = devices[i];
    DIDEVICEOBJECTDATA data[EVENTS_PER_READ];
    // On entry the room in data, on return the number of events read.
    DWORD n = EVENTS_PER_READ;
    HRESULT r = d.device->GetDeviceData(sizeof data[0], data, &n, 0);
    if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
        // After a loss nothing is delivered in this pass; if Acquire works, the next dinputstep
        // reads again.
        d.acquired = d.device->Acquire() == DI_OK;
        return;
    }
    // A buffer overflow is reported as a success code, so the events that did fit are still handed
    // on.
    if (FAILED(r) || n == 0) return;
    DeviceEvent events[EVENTS_PER_READ];
    for (DWORD k = 0; k < n; k++) events[k] = {data[k].dwOfs, data[k].dwData, data[k].dwTimeStamp};
    switch (i) {
    case DEVICE_KEYBOARD: keyboardevents(events, (int32)n); break;
    case DEVICE_MOUSE:
        // Events already taken from the device are dropped when the mouse is not being reported.
        if (mouse_reporting) mouseevents(events, (int32)n);
        break;
    default: joystickevents(events, (int32)n); break;
    }
}

} // namespace

const InputDevices dinput_devices = {dinputstart, dinputstop, dinputreleaseall};

// Bit 0 takes the devices when set and releases them when clear; 0x80 limits the call to the
// mouse. So 0 releases all, 1 takes all, 0x80 releases the mouse and 0x81 takes it.
void dinputtake(int mode) {
    if (!started || !main_window) return;
    const int release = (mode & 1) == 0, mouseonly = (mode & 0x80) != 0;
    if (release) {
        // Releasing just the mouse leaves keys that are held down as they are.
        if (!mouseonly) inputreleaseall();
        for (int i = 0; i < DEVICE_COUNT; i++) {
            Device& d = devices[i];
            if (!d.device || (mouseonly && i != DEVICE_MOUSE)) continue;
            // Comes first because the cooperative level cannot be changed on an acquired device.
            d.device->Unacquire();
            HRESULT r = d.device->SetCooperativeLevel(main_window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
            if (FAILED(r)) logprintf("IDirectInputDevice2_SetCooperativeLevel(%s): %s\n", d.name, diname(r));
            d.acquired = 0;
        }
        return;
    }
    // Foreground access is granted only to the active window.
    if (!app_active) return;
    for (int i = 0; i < DEVICE_COUNT; i++) {
        Device& d = devices[i];
        if (!d.device || (mouseonly && i != DEVICE_MOUSE)) continue;
        // A general take passes over an unreported mouse; a mouse-only take does not.
        if (!mouseonly && i == DEVICE_MOUSE && !mouse_reporting) continue;
        d.device->Unacquire();
        // Exclusive access makes Windows hide the cursor while the mouse is acquired; the other
        // devices stay shared.
        DWORD level =
            i == DEVICE_MOUSE ? DISCL_FOREGROUND | DISCL_EXCLUSIVE : DISCL_FOREGROUND | DISCL_NONEXCLUSIVE;
        HRESULT r = d.device->SetCooperativeLevel(main_window, level);
        if (FAILED(r)) logprintf("IDirectInputDevice2_SetCooperativeLevel(%s): %s\n", d.name, diname(r));
        // A refusal is not final: acquired stays 0 and dinputstep tries again.
        d.acquired = d.device->Acquire() == DI_OK;
    }
}

void dinputstep() {
    if (!started || !main_window) return;
    for (int i = 0; i < DEVICE_COUNT; i++) {
        Device& d = devices[i];
        if (!d.device) continue;
        // The mouse is only read while the game has it.
        if (i == DEVICE_MOUSE && !(mouse_reporting && mouse_taken)) continue;
        if (!d.acquired) {
            if (!app_active) continue;
            // createdevice sets no cooperative level, so keyboard and joystick get theirs here if
            // dinputtake has not run. The mouse keeps the level dinputtake gave it.
            if (i != DEVICE_MOUSE)
                d.device->SetCooperativeLevel(main_window, DISCL_FOREGROUND | DISCL_NONEXCLUSIVE);
            d.acquired = d.device->Acquire() == DI_OK;
            if (!d.acquired) continue;
        }
        // Some joysticks produce events only when polled; for devices that need no polling the
        // call has no effect.
        HRESULT r = d.device->Poll();
        if (r == DIERR_INPUTLOST || r == DIERR_NOTACQUIRED) {
            d.acquired = d.device->Acquire() == DI_OK;
            if (!d.acquired) continue;
        }
        readdevice(i);
    }
}
