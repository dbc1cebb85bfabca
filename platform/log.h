// The start-up log's line list: texts from logprintf are built into lines where a carriage
// return rewrites the current line and a line feed finishes it.
#pragma once

#include "platform/platform.h"

constexpr int LOG_LINE_LIMIT = 256; // lines kept, oldest dropped first
constexpr int LOG_LINE_CHARS = 1024;

struct LogList {
    char lines[LOG_LINE_LIMIT][LOG_LINE_CHARS];
    int32 first; // ring index of the oldest line
    int32 count;
    int32 unfinished; // the last line did not end with a line feed
    int32 column;     // write position within the unfinished line
};

extern LogList log_list;
extern int32 log_terminal; // echo the lines to standard output

void loglistadd(LogList* list, const char* text);
void loglistclear(LogList* list);
const char* loglistline(const LogList* list, int32 i); // 0 = oldest kept line; null past the end
