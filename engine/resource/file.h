// Resource handles: every data file is opened by name through these calls, whether it
// lives on disk, in a ZIP archive or in a group file.
#pragma once

#include <cstdint>

constexpr int GROUP_LIMIT = 4;
constexpr int HANDLE_LIMIT = 64;

// Registers a group file, or a ZIP archive (known by its first bytes); >= 0 on success, -1 on
// failure (a ZIP archive whose directory is damaged keeps the entries read before the damage).
int grpinit(const char* path);
// Opens a resource by name; search mode 0 disk, ZIP, groups; 1 group 0 only; 2 ZIP and groups.
int fileopen(const char* name, int search_mode);
int fileread(int handle, void* dest, int count);
int fileseek(int handle, int offset, int origin);
int filetell(int handle);
int filesize(int handle);
void fileclose(int handle);
// Closes and forgets every group; ZIP archives stay registered.
void grpshutdown();
// Forgets every ZIP archive and frees every handle that reads from one.
void archiveshutdown();
