// Text comparison that ignores the case of ASCII letters, as names in files and the
// environment are compared.
#pragma once

// Like strcmp after both texts were lowered: negative, 0 (equal) or positive.
inline int nocasecompare(const char* a, const char* b) {
    for (;; a++, b++) {
        int x = (unsigned char)*a, y = (unsigned char)*b;
        if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
        if (x != y || !x) return x - y;
    }
}
