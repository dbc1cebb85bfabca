// Depth stores of whole runs and rows, in loops of their own that the compiler does several
// values at a time.
#include "engine/poly/raster.h"

void depthrun(int32* zb, int n, int32 z, int32 sz, int32 bias) {
    z += bias;
    for (int i = 0; i < n; i++) zb[i] = z + i * sz;
}

void depthcopy(int32* zb, const int32* z, int n, int32 bias) {
    for (int i = 0; i < n; i++) zb[i] = z[i] + bias;
}

void depthmerge(int32* zb, int n, int32 z, int32 sz, int32 bias) {
    z += bias;
    for (int i = 0; i < n; i++) {
        const int32 v = z + i * sz;
        if (v < zb[i]) zb[i] = v;
    }
}
