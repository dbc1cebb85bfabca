// The table of named integers of the scripts: `define` adds, symbol readers look up, and the
// definitions loader clears it when a whole file is done.
#include <string>
#include <unordered_map>

#include "engine/script/token.h"

namespace {

std::unordered_map<std::string, int32> symbols;

// Names are compared without regard to ASCII case: the table keys are folded.
std::string fold(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return s;
}

} // namespace

int symboldefine(const char* name, int32 value) {
    return symbols.emplace(fold(name), value).second ? 1 : -1;
}

int symbolfind(const char* name, int32* value) {
    const auto it = symbols.find(fold(name));
    if (it == symbols.end()) return 0;
    *value = it->second;
    return 1;
}

void symbolsclear() {
    symbols.clear();
}
