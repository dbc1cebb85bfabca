// The start-up window's picture, read from the game's data once the group file is registered.
#include "game/start/gamemain.h"

#include "engine/resource/file.h"
#include "platform/platform.h"
#include "platform/startwindow.h"

#include <cstddef>
#include <vector>

namespace {

constexpr const char* PICTURE = "startup.bmp";
constexpr int PICTURE_LIMIT = 4 << 20; // far more than the largest picture the window shows

} // namespace

void startuppictureshow() {
    if (!startupwindowisopen()) return;
    const int handle = fileopen(PICTURE, 0);
    if (handle < 0) return;
    const int size = filesize(handle);
    std::vector<uint8> bytes(size > 0 && size <= PICTURE_LIMIT ? (std::size_t)size : 0);
    const bool whole = !bytes.empty() && fileread(handle, bytes.data(), size) == size;
    fileclose(handle);
    if (!whole) {
        logprintf("%s: cannot be read whole; the start-up window shows no picture\n", PICTURE);
        return;
    }
    startupwindowpicture(bytes.data(), size, PICTURE);
}
