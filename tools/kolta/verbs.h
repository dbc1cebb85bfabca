// The verbs of `kolta`, one line each: VERB(name, arguments, summary). A verb `name` is
// int verb_name(int argc, char** argv) in verb_name.cpp, argv[0] being the verb itself;
// its result is the exit code. Add a verb by adding its file and one line here.
// (Included twice by main.cpp: once for the declarations, once for the table.)
#ifndef VERB
#define VERB(name, args, summary) int verb_##name(int argc, char** argv);
#endif

VERB(mapinfo, "FILE", "version, counts, start position and a check of every link of a map")

#undef VERB
