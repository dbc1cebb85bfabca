// The script tokenizer: a script is read whole, turned once into NUL-separated tokens
// (comments, quotes and blanks resolved) and then consumed by typed readers that report
// problems with the file name and line. Also the table of named integers that `define` fills.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// Scripts larger than this are refused: no definitions or map-hack file comes near it.
constexpr int64 SCRIPT_SIZE_LIMIT = 16 << 20;

struct TokenSource {
    std::vector<char> text;         // tokens separated by single NULs, ended by two NULs
    int32 length;                   // bytes in use: token bytes + 2
    int32 position;                 // read position in text
    int32 token_start;              // start of the token read last (for line numbers)
    int32 end;                      // one past the last token's terminating NUL
    std::string file_name;          // as opened; printed in messages
    int32 line_count;               // line breaks + 1
    std::vector<int32> line_starts; // per line break, the output offset where the next line begins
};

struct TokenKeyword {
    const char* name;
    int code;
};

// Opens a script through the resource handles (disk, archives, group files); null when it
// cannot be opened or is too large (with a message).
TokenSource* tokopen(const char* name);
// A script from memory, named `name` in messages; null when too large.
TokenSource* tokopenbytes(const char* name, const void* bytes, int64 size);
void tokclose(TokenSource* t);

// Next token, or null at the end; no message.
const char* tokword(TokenSource* t);
// 0, or -2 at the end of input (with the eof message; *out is null).
int tokstring(TokenSource* t, const char** out);
// 0; -1 at the end of input; -2 when the token is not an integer (decimal or 0x hexadecimal)
// or lies outside the 32-bit range. Each failure prints one message.
int tokint(TokenSource* t, int32* out);
// 0; -1 at the end; -2 when the token is not a finite decimal number in the range of a float.
int tokreal(TokenSource* t, double* out);
// A decimal integer or a defined name: 0; -1 silently at the end; -2 with a message.
int toksymbol(TokenSource* t, int32* out);
// Reads a token that must begin with '{' and leaves the position just after it. When the
// matching '}' exists, *block_end becomes its offset; otherwise *block_end is left alone
// (callers initialise it so that the block reads as empty). 0, or -1 with a message.
int tokblock(TokenSource* t, int32* block_end);
// Code of the next token in the table (names compared without regard to case); -1 when it is
// not in the table (the token is consumed), -2 at the end of input.
int tokkeyword(TokenSource* t, const TokenKeyword* table, int count);
// Names compared without regard to ASCII case.
bool tokequal(const char* a, const char* b);
// 1-based line of an offset in text.
int32 tokline(const TokenSource* t, int32 position);
// Line of the token read last.
inline int32 toklastline(const TokenSource* t) {
    return tokline(t, t->token_start);
}

// Named integers shared by every script (names compared without regard to case).
// 1 when added, -1 when the name exists (its old value stays).
int symboldefine(const char* name, int32 value);
// 1 and the value when found, else 0.
int symbolfind(const char* name, int32* value);
void symbolsclear();
