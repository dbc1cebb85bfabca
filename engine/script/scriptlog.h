// Where the script readers' messages go: the program's log, unless a tool or a test takes them.
#pragma once

#include <string>

// Receives every message text (ending in a newline); null sends them to logprintf.
extern void (*script_message_hook)(const char* text);

void scriptprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A token fit to quote in a message: long ones are cut and marked with "...".
std::string scriptquote(const char* token);
