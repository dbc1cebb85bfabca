// Registration rules, the parser and the command queue, as tables of lines and effects.
#include "consoletest.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string record; // what the test commands saw, "name(count):a|b|..."
// The console holds the addresses of these variables, so a test can read a result straight from
// them as well as from the printed line. Commands change them, which is why the table test puts
// them back before each row.
int32_t signed_value;
uint32_t unsigned_value;
// Room for seven characters and the terminator, so "abcdefghij" ends up as "ABCDEFG".
char name_value[8];

// Every call ends with ';', so calls made one after another show their order in one string. A call
// without words gives "rec(0):;", while an empty word still counts: rec "" end gives
// "rec(2):|end;".
int recordcall(const char* name, int count, const char* const* args) {
    record += std::string(name) + "(" + std::to_string(count) + "):";
    for (int i = 0; i < count; i++) {
        if (i) record += '|';
        record += args[i];
    }
    record += ";";
    return 0;
}
int rec(const OsdParams* p) {
    return recordcall("rec", p->arg_count, p->args);
}
// Records the line as it was entered: unlike the split words, it keeps its quotes and repeated
// spaces.
int wholeline(const OsdParams* p) {
    record += std::string("line:") + p->line + ";";
    return 0;
}
// OSD_USAGE makes the console print the description given at registration, or a fixed text if that
// was null. The command still counts as run, so osdexecute returns 0.
int usage(const OsdParams*) {
    return OSD_USAGE;
}
// A platform command gets its words without its own name, so "plain x y" arrives with argc 2.
// Returning 1 has the same visible effect as OSD_USAGE: the description is printed.
int plain(int argc, const char* const* argv) {
    recordcall("plain", argc, argv);
    return argc == 0 ? 1 : 0;
}
// Accepts -100 .. 100 only.
int bounded(void* value) {
    // Both bounds are accepted. Any result but 0 refuses the value, so "sval 500" leaves the 7
    // that was there and prints it.
    return *(int32_t*)value >= -100 && *(int32_t*)value <= 100 ? 0 : -1;
}
// Upper-cases the candidate before it is stored.
int uppercase(void* value) {
    // Works in place and never changes the length, so the text cannot outgrow its buffer.
    for (char* c = (char*)value; *c; c++) *c = (char)toupper(*c);
    return 0;
}

class Execute : public ConsoleTest {
  protected:
    void SetUp() override {
        // Must come first: it shuts the console down and starts a new log, so anything registered
        // earlier would be lost.
        ConsoleTest::SetUp();
        ASSERT_EQ(OSD_RegisterFunction("rec", "rec: records its words", rec), 0);
        ASSERT_EQ(OSD_RegisterFunction("wholeline", nullptr, wholeline), 0);
        ASSERT_EQ(OSD_RegisterFunction("usage", "usage: always wrong", usage), 0);
        ASSERT_EQ(OSD_RegisterFunction("nohelp", nullptr, usage), 0);
        // The fourth argument depends on the type: for an integer it says whether the value is
        // signed, for a string it is the size of the buffer.
        ASSERT_EQ(OSD_RegisterVariable("sval", OSD_INTEGER, &signed_value, 1, bounded), 0);
        ASSERT_EQ(OSD_RegisterVariable("uval", OSD_INTEGER, &unsigned_value, 0, nullptr), 0);
        ASSERT_EQ(OSD_RegisterVariable("sname", OSD_STRING, name_value, sizeof name_value, uppercase), 0);
        ASSERT_EQ(command_hook("plain", "plain: a platform command", plain), 0);
        // Empties the log, so that a test compares only what it prints itself.
        forgetprinted();
    }
};

TEST_F(Execute, LinesAndTheirEffects) {
    struct Case {
        const char* line;
        int result;
        const char* calls;
        const char* output;
    };
    // Each row starts from sval 7, uval 3, sname "init" and 20 rows, so rows can be added or moved
    // freely. A refused number prints the unchanged value and still returns 0: "010" is octal and
    // gives 8, but "09" has a digit octal lacks and leaves 7. For uval, -1 wraps to 4294967295,
    // while 4294967296 is out of range and leaves 3. In the raw strings the console's parser, not
    // the compiler, turns the backslash pairs into characters.
    const Case cases[] = {
        {"rec a b c", 0, "rec(3):a|b|c;", ""},
        {"  REC   spaced   words  ", 0, "rec(2):spaced|words;", ""},
        {"rec", 0, "rec(0):;", ""},
        {R"(rec "a b" c)", 0, "rec(2):a b|c;", ""},
        {R"("rec" quoted)", 0, "rec(1):quoted;", ""},
        {R"(rec "x\ny" "q\"r" "t\\u" "c\r")", 0, "rec(4):x\ny|q\"r|t\\u|c\r;", ""},
        {R"(rec "" end)", 0, "rec(2):|end;", ""},
        {R"(rec "unterminated)", 0, "rec(1):unterminated;", ""},
        {R"(rec "ab"cd)", 0, "rec(2):ab|cd;", ""},
        // Nothing after a ';' runs, even inside quotes.
        {"rec a;rec b", 0, "rec(1):a;", ""},
        {"rec a ; rec b", 0, "rec(1):a;", ""},
        {R"(rec "semi;colon" more)", 0, "rec(1):semi;", ""},
        {"", 0, "", ""},
        {"   ", 0, "", ""},
        {";rec", 0, "", ""},
        {"wholeline  one \"two\"", 0, "line:wholeline  one \"two\";", ""},
        {"nothere 1", -1, "", "Error: \"nothere\" is not a defined variable or function\n"},
        {"\"rec a\"", -1, "", "Error: \"rec a\" is not a defined variable or function\n"},
        {"usage", 0, "", "usage: always wrong\n"},
        {"nohelp", 0, "", "(no description for this function)\n"},
        {"plain x y", 0, "plain(2):x|y;", ""},
        {"plain", 0, "plain(0):;", "plain: a platform command\n"},
        // Integer variables: base detection, whole-word parse, validator, 32-bit range.
        {"sval", 0, "", "sval = 7\n"},
        {"sval 42", 0, "", "sval = 42\n"},
        {"SVAL -0x10", 0, "", "sval = -16\n"},
        {"sval 010", 0, "", "sval = 8\n"},
        {"sval 500", 0, "", "sval = 7\n"},
        {"sval 12abc", 0, "", "sval = 7\n"},
        {"sval 09", 0, "", "sval = 7\n"},
        {"sval \"\"", 0, "", "sval = 7\n"},
        {"uval 4294967295", 0, "", "uval = 4294967295\n"},
        {"uval -1", 0, "", "uval = 4294967295\n"},
        {"uval 4294967296", 0, "", "uval = 3\n"},
        {"uval 99999999999999999999999", 0, "", "uval = 3\n"},
        // String variables keep size - 1 characters; the validator may change the text.
        {"sname", 0, "", "sname[8] = \"init\"\n"},
        {"sname abcdefghij", 0, "", "sname[8] = \"ABCDEFG\"\n"},
        {"sname \"two words\"", 0, "", "sname[8] = \"TWO WOR\"\n"},
        // "osdrows" is clamped to 1 .. the rows the screen holds (20 here), read as signed.
        {"osdrows 5", 0, "", "osdrows = 5\n"},
        {"osdrows 0", 0, "", "osdrows = 1\n"},
        {"osdrows -3", 0, "", "osdrows = 1\n"},
        {"osdrows 999", 0, "", "osdrows = 20\n"},
        // help and its errors.
        {"help osdrows", 0, "", "\"osdrows\" is an integer variable\n"},
        {"help SNAME", 0, "", "\"sname\" is a string variable\n"},
        {"help rec", 0, "", "rec: records its words\n"},
        {"help nothere", 0, "", "Help Error: \"nothere\" is not a defined variable or function\n"},
        {"help", 0, "", "help: displays help on the named symbol\n"},
        {"help a b", 0, "", "help: displays help on the named symbol\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        signed_value = 7;
        unsigned_value = 3;
        std::strcpy(name_value, "init");
        // Set directly, since the command would also print the new value.
        osd.rows = 20;
        record.clear();
        forgetprinted();
        // Runs the line at once, without the queue, so its effects can be checked on return. Only
        // an unknown first word gives -1; "help nothere" gives 0 because help itself was found.
        EXPECT_EQ(osdexecute(c.line), c.result);
        EXPECT_EQ(record, c.calls);
        EXPECT_EQ(printed(), c.output);
    }
}

TEST_F(Execute, HandlersGetAtMost512Words) {
    std::string line = "rec";
    // Makes a line of 2893 characters, far beyond the 512 that can be typed, so it has to go to
    // osdexecute directly.
    for (int i = 0; i < 600; i++) line += " w" + std::to_string(i);
    record.clear();
    EXPECT_EQ(osdexecute(line.c_str()), 0);
    EXPECT_EQ(record.substr(0, 9), "rec(512):");
    // The words count from w0, so the 512th is w511. The ';' right after it shows that it was the
    // last one passed.
    EXPECT_NE(record.find("|w511;"), std::string::npos);
}

TEST_F(Execute, QueueRunsOldestFirstAndRefusesTheSeventeenth) {
    open();
    // Enter only queues a line, and nothing runs the queue inside this loop, so the seventeenth
    // line finds all sixteen places taken.
    for (int i = 1; i <= 17; i++) type("rec " + std::to_string(i) + "{ENTER}");
    EXPECT_EQ(printed(), "Command Buffer Warning: Failed queueing command for execution. Buffer full.\n");
    record.clear();
    osdrunqueued();
    std::string expected;
    for (int i = 1; i <= 16; i++) expected += "rec(1):" + std::to_string(i) + ";";
    EXPECT_EQ(record, expected);
    // The queue is empty afterwards; the lines stay in the history.
    record.clear();
    osdrunqueued();
    EXPECT_EQ(record, "");
    // The refused line did not enter the history either: the newest entry is the sixteenth.
    type("{UP}");
    EXPECT_EQ(input(), "rec 16");
}

TEST_F(Execute, QueuedLinesRunAtTheNextPassOnly) {
    open();
    type("rec first{ENTER}sval 50{ENTER}");
    record.clear();
    EXPECT_EQ(record, "");
    // Cleared after typing, so the 50 expected below can only come from osdrunqueued; had the line
    // run on Enter, 0 would remain.
    signed_value = 0;
    osdrunqueued();
    EXPECT_EQ(record, "rec(1):first;");
    EXPECT_EQ(signed_value, 50);
}

// Uses the plain fixture, so only the built-in symbols exist beforehand and the listing at the end
// can be compared in full.
TEST_F(ConsoleTest, RegistrationRulesAndMessages) {
    // Static because the console keeps its address until TearDown, which runs after this function
    // has returned.
    static int32_t storage;
    auto handler = [](const OsdParams*) { return 0; };
    struct Case {
        const char* name;
        bool variable;
        int type;
        bool null_target;
        const char* output; // empty: accepted
    };
    // Order matters here: "_UNDER9" is refused because "_under9" was accepted further up.
    // Functions and variables share one set of names, compared without case, and the message
    // repeats the spelling that was offered.
    const Case cases[] = {
        {nullptr, false, 0, false, "OSD_RegisterFunction(): may not register a function with a null name\n"},
        {"", false, 0, false, "OSD_RegisterFunction(): may not register a function with no name\n"},
        {"9lives", false, 0, false,
         "OSD_RegisterFunction(): first character of function name \"9lives\" must not be a numeral\n"},
        {"bad-name", false, 0, false,
         "OSD_RegisterFunction(): illegal character in function name \"bad-name\"\n"},
        {" lead", false, 0, false, "OSD_RegisterFunction(): illegal character in function name \" lead\"\n"},
        {"fine", false, 0, true, "OSD_RegisterFunction(): may not register a null function\n"},
        {"Help", false, 0, false, "OSD_RegisterFunction(): \"Help\" is already defined as a function\n"},
        {"OSDROWS", false, 0, false,
         "OSD_RegisterFunction(): \"OSDROWS\" is already defined as a variable\n"},
        {"_under9", false, 0, false, ""},
        {nullptr, true, 0, false, "OSD_RegisterVariable(): may not register a variable with a null name\n"},
        {"", true, 0, false, "OSD_RegisterVariable(): may not register a variable with no name\n"},
        {"0x", true, 0, false,
         "OSD_RegisterVariable(): first character of variable name \"0x\" must not be a numeral\n"},
        {"a.b", true, 0, false, "OSD_RegisterVariable(): illegal character in variable name \"a.b\"\n"},
        {"kind", true, 2, false, "OSD_RegisterVariable(): unrecognised variable type for \"kind\"\n"},
        {"nothing", true, 0, true, "OSD_RegisterVariable(): may not register a null variable\n"},
        {"ListSymbols", true, 0, false,
         "OSD_RegisterVariable(): \"ListSymbols\" is already defined as a function\n"},
        {"_UNDER9", true, 0, false, "OSD_RegisterVariable(): \"_UNDER9\" is already defined as a function\n"},
        {"Zvar", true, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        forgetprinted();
        int result =
            c.variable ? OSD_RegisterVariable(c.name, c.type, c.null_target ? nullptr : &storage, 1, nullptr)
                       : OSD_RegisterFunction(c.name, nullptr, c.null_target ? nullptr : +handler);
        EXPECT_EQ(result, c.output[0] ? -1 : 0);
        EXPECT_EQ(printed(), c.output);
    }
    // Failures left no trace; the lists are sorted ignoring case.
    forgetprinted();
    // Registered out of order on purpose. By character code "Mid" would come before "_under9" and
    // "alpha"; the listing puts it last, and '_' ahead of the letters, as a comparison in lower
    // case does.
    ASSERT_EQ(OSD_RegisterFunction("alpha", nullptr, +handler), 0);
    ASSERT_EQ(OSD_RegisterFunction("Mid", nullptr, +handler), 0);
    EXPECT_EQ(osdexecute("listsymbols"), 0);
    EXPECT_EQ(printed(), "Symbol listing\n  Functions:\n_under9\nalpha\nhelp\nlistsymbols\nMid\n\n"
                         "  Variables:\nosdrows\nZvar\n");
}

} // namespace
