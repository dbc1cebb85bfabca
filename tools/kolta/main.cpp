// `kolta`: the project's command-line utility; dispatches its first word to a verb.
#include "tools/kolta/verbs.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds a table of verbs by including verbs.h a second time with VERB defined, so each VERB entry
// there becomes one row. The help text and the dispatch in main both walk that table.
struct Verb {
    const char* name;
    const char* args;
    const char* summary;
    int (*run)(int argc, char** argv);
};

const Verb VERBS[] = {
#define VERB(name, args, summary) {#name, args, summary, verb_##name},
#include "tools/kolta/verbs.h"
};

int usage(std::FILE* out) {
    std::fprintf(out, "usage: kolta VERB [ARGUMENTS]\n\nverbs:\n");
    for (const Verb& v : VERBS) std::fprintf(out, "  %s %s\n      %s\n", v.name, v.args, v.summary);
    // Requested help exits with 0; the same text on stderr follows a bad call and exits with 2.
    return out == stdout ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    if (!std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))
        return usage(stdout);
    // The verb gets its own name as argv[0], so its argc counts that word too.
    for (const Verb& v : VERBS)
        if (!std::strcmp(argv[1], v.name)) return v.run(argc - 1, argv + 1);
    std::fprintf(stderr, "kolta: unknown verb '%s'\n\n", argv[1]);
    return usage(stderr);
}
