// ZIP archives on disk inside the resource layer: grpinit registers them here, and the handle
// layer (file.cpp) frees its archive handles when they are forgotten.
#pragma once

// Registers the ZIP archive at path; 0, or -1 when it is refused or its directory is damaged
// (the entries read before the damage stay registered).
int zipfileregister(const char* path);
// Frees every handle that reads from an archive and closes the open entry (archiveshutdown).
void fileforgetarchives();
