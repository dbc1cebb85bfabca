// Definitions of the platform's shared state and the hooks higher layers register.
#include "platform/form.h"
#include "platform/gl.h"

// Storage shared by the platform's files, starting as zero or null except where a value is given;
// the code that uses a hook must allow for it being null.
uint8 key_down[256];
int32 clockticks;
int32 quit_requested;
int32 app_active = 1;

uint8* frame_base;
int32 bytes_per_line;
// framelock fills this with the byte offset of each row, after a mode change.
int32 row_offset[ROW_OFFSET_LIMIT];
int32 frame_lock_count;
int32 offscreen_rendering;
int32 video_mode_changed;
uint8 palette_fade[256][4];

VideoMode video_modes[VIDEO_MODE_LIMIT];
int32 num_video_modes;

int32 video_width;
int32 video_height;
int32 video_bpp;
int32 video_fullscreen;
// Until a mode is set this keeps videomodeset from taking its shortcut and showframe from
// presenting.
int32 video_mode_index = VIDEO_MODE_NONE;
int32 video_pages = 1;
int32 desktop_width;
int32 desktop_height;
int32 desktop_bpp;
int32 max_refresh_freq;

char app_title[256] = "Kolta Engine";

int (*key_hook)(int code, int pressed);
void (*log_hook)(const char* text);
void (*resize_hook)(int32 width, int32 height);
void (*pitch_hook)(int32 pitch);
void (*glreset_hook)();
int (*command_hook)(const char* name, const char* help, int (*handler)(int argc, const char* const* argv));

int32 platform_headless;
int32 platform_headless_fallback;

const InputDevices* input_devices;
void (*error_box_hook)(const char* text);
