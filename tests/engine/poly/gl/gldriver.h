// A recording stand-in of the OpenGL texture functions for the texture cache's tests: the names
// handed out and deleted, every upload with its pixels, and the last value of each parameter set
// on each texture.
#pragma once

#include <map>
#include <vector>

#include "platform/gl.h"
#include "platform/types.h"

struct Upload {
    GLuint texture;
    bool isnew; // glTexImage2D, not glTexSubImage2D
    GLint level, internal;
    GLsizei w, h;
    GLenum format;
    std::vector<uint8> pixels;
};

struct Driver {
    GLuint next_name = 1, bound = 0;
    GLint max_size = 2048; // what GL_MAX_TEXTURE_SIZE reports
    int gens = 0;
    std::vector<GLuint> deleted;
    std::vector<Upload> uploads;
    std::map<GLuint, std::map<GLenum, double>> params; // per texture, the last value of each
    int param_calls = 0;
};
extern Driver drv;

// A fresh recording, and an empty function table holding only the recording texture functions.
void gldriverinstall();
