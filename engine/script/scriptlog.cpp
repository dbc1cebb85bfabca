// The script message sink and the quoting of tokens in messages.
#include "engine/script/scriptlog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

void (*script_message_hook)(const char* text);

namespace {

constexpr size_t QUOTE_LIMIT = 80;

} // namespace

void scriptprintf(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // A cut message still ends its line.
    if (n >= (int)sizeof text) text[sizeof text - 2] = '\n';
    if (script_message_hook)
        script_message_hook(text);
    else
        logprintf("%s", text);
}

std::string scriptquote(const char* token) {
    if (!token) return std::string();
    const size_t n = std::strlen(token);
    if (n <= QUOTE_LIMIT) return std::string(token, n);
    return std::string(token, QUOTE_LIMIT) + "...";
}
