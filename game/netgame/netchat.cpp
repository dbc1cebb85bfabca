// Chat typing: the line typed while chat is active, sent to the other players on Enter.
#include <cstring>

#include "console/console.h"
#include "game/netgame/netgame.h"
#include "platform/platform.h"
#include "platform/keys.h"

char chat_line[CHAT_TEXT_LIMIT_BYTES];
int32 chat_line_length;
uint8 chat_started;

namespace {

void endtyping() {
    chat_typing = 0;
    chat_started = 0;
}

void sendline() {
    uint8 msg[1 + CHAT_TEXT_LIMIT];
    msg[0] = MSG_CHAT;
    std::memcpy(msg + 1, chat_line, size_t(chat_line_length));
    netsendall(msg, 1 + chat_line_length);
    osdprint("%s\n", chat_line);
}

} // namespace

void chattype() {
    // The key that started typing left its own character in the queue (Tab, the usual chat key,
    // would end typing at once): what was typed before starts no line.
    if (chat_typing && !chat_started) {
        keyclearchars();
        chat_started = 1;
    }
    // Bounded: a held key cannot keep the sampler here.
    for (int32 i = 0; i < 256 && chat_typing; i++) {
        const int c = keyreadchar();
        if (!c) return;
        if (c == 8) {
            if (chat_line_length == 0)
                endtyping();
            else
                chat_line[--chat_line_length] = 0;
        } else if (c == 9) {
            key_down[KEY_TAB] = 0;
            endtyping();
        } else if (c == 13) {
            key_down[KEY_ENTER] = 0;
            key_down[KEY_KPENTER] = 0;
            if (chat_line_length > 0) sendline();
            chat_line_length = 0;
            chat_line[0] = 0;
            endtyping();
        } else if (c >= 32 && c <= 127 && chat_line_length < CHAT_TEXT_LIMIT - 1) {
            chat_line[chat_line_length++] = char(c);
            chat_line[chat_line_length] = 0;
        }
    }
}
