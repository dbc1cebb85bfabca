// logprintf, the start-up log's line building and its echo on the terminal (the start-up
// window shows the same lines), the window title and error reports.
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/form.h"
#include "platform/startform.h"

LogList log_list;
int32 log_terminal = 1;
static int32 log_in_pump;

void loglistclear(LogList* list) {
    list->first = list->count = list->unfinished = list->column = 0;
}

const char* loglistline(const LogList* list, int32 i) {
    if (i < 0 || i >= list->count) return nullptr;
    return list->lines[(list->first + i) % LOG_LINE_LIMIT];
}

// Puts a line at the end, replacing the unfinished last line if there is one.
static void loglistput(LogList* list, const char* line, int32 len) {
    int32 slot;
    if (list->unfinished && list->count > 0) {
        slot = (list->first + list->count - 1) % LOG_LINE_LIMIT;
    } else if (list->count < LOG_LINE_LIMIT) {
        slot = (list->first + list->count) % LOG_LINE_LIMIT;
        list->count++;
    } else {
        slot = list->first;
        list->first = (list->first + 1) % LOG_LINE_LIMIT;
    }
    memcpy(list->lines[slot], line, (size_t)len);
    list->lines[slot][len] = 0;
}

// Terminal echo: finished lines are written whole; on a terminal the unfinished line is shown
// and rewritten in place, elsewhere it waits until it is finished.
static void terminalshow(const char* line, int finished) {
    static int tty = -1;
    if (!log_terminal) return;
    if (tty < 0) tty = outputisterminal();
    if (tty) {
        printf("\r%s\x1b[K%s", line, finished ? "\n" : "");
    } else if (finished) {
        printf("%s\n", line);
    }
    fflush(stdout);
}

void loglistadd(LogList* list, const char* text) {
    char cur[LOG_LINE_CHARS];
    int32 len = 0, pos = 0; // length of the line and the write position
    if (list->unfinished && list->count > 0) {
        const char* last = loglistline(list, list->count - 1);
        len = (int32)strnlen(last, LOG_LINE_CHARS - 1);
        memcpy(cur, last, (size_t)len);
        pos = list->column < len ? list->column : len;
    }
    for (const char* p = text; *p; p++) {
        if (*p == '\r') {
            pos = 0;
        } else if (*p == '\n') {
            cur[len] = 0;
            loglistput(list, cur, len);
            if (list == &log_list) terminalshow(cur, 1);
            list->unfinished = 0;
            len = pos = 0;
        } else if (pos < LOG_LINE_CHARS - 1) {
            cur[pos++] = *p;
            if (pos > len) len = pos;
        }
    }
    // Characters after the last line feed leave an unfinished line, continued by the next text.
    if (len > 0) {
        cur[len] = 0;
        loglistput(list, cur, len);
        if (list == &log_list) terminalshow(cur, 0);
        list->unfinished = 1;
        list->column = pos;
    }
}

void logprintf(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (log_hook) log_hook(text);
    loglistadd(&log_list, text);
    startuplogchanged();
    // The pump may log in turn (a mode change, a key hook); never pump from inside a pump.
    if (!log_in_pump) {
        log_in_pump = 1;
        pumpevents();
        log_in_pump = 0;
    }
}

void setapptitle(const char* title) {
    snprintf(app_title, sizeof app_title, "%s", title ? title : "");
    if (platform_form && platform_form->settitle) platform_form->settitle(app_title);
    startuptitlechanged();
}

void errorbox(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    fprintf(stderr, "%s: %s\n", app_title, text);
    fflush(stderr);
    if (log_hook) {
        log_hook(text);
        log_hook("\n");
    }
    if (error_box_hook) error_box_hook(text);
}
