// Fuzz target: any bytes as an MD3 model (the identifier is forced, so every input reaches the
// MD3 reader).
#include "fuzz/model/model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> bytes;
    bytes.assign(data, data + size);
    if (bytes.size() >= 4) std::memcpy(bytes.data(), "IDP3", 4);
    modelexercise(bytes.data(), bytes.size());
    return 0;
}
