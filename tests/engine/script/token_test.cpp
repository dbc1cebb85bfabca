// The script tokenizer: tokens and their lines from every kind of line break, quote, escape and
// comment; the typed readers with their messages; blocks; the define table.
#include <gtest/gtest.h>

#include <string>

#include "engine/script/token.h"
#include "tests/common/scriptmessages.h"

namespace {

// Every token as "text@line", space separated.
std::string tokens(const std::string& text) {
    TokenSource* t = tokopenbytes("t.def", text.data(), (int64)text.size());
    std::string out;
    // A quoted empty string comes back as a non-null pointer to "", so it doesn't end the loop: a
    // "" b gives "a@1 @1 b@1". Null means the end of the text.
    while (const char* s = tokword(t)) {
        if (!out.empty()) out += ' ';
        // toklastline reports the line of the token just returned, so it is asked after tokword
        // and before the next read.
        out += std::string(s) + "@" + std::to_string(toklastline(t));
    }
    tokclose(t);
    return out;
}

TEST(Tokenizer, TokensAndLines) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"a\nb\n\nc", "a@1 b@2 c@4"},
        {"a\r\nb\r\n\r\nc", "a@1 b@2 c@4"},
        {"a\rb\r\rc", "a@1 b@2 c@4"},
        {"a\n\rb\n\r\n\rc", "a@1 b@2 c@4"},
        {"\n\n  x\ty ", "x@3 y@3"},
        {"x \"two words\" y", "x@1 two words@1 y@1"},
        {"a\\\"b", "a\"b@1"},
        {"say \"q\\\"uote\"", "say@1 q\"uote@1"},
        {"a \"\" b", "a@1 @1 b@1"},
        // Two slashes inside quotes still start a comment, cutting the quoted token.
        {"\"path // x\" y\nz", "path @1 z@2"},
        // A missing closing quote spoils its own line only.
        {"\"open quote\nnext line", "open quote@1 next@2 line@2"},
        {"a/* one\n two */b c // d e\nf", "a@1 b@2 c@2 f@3"},
        {"a/**/b", "a@1 b@1"},
        {"x */ y", "x@1 */@1 y@1"},
        {"tail // no newline", "tail@1"},
        {"/* never closed\nx", ""},
        {"", ""},
        {" \n\t\r\n", ""},
        {"{tile 5}", "{tile@1 5}@1"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.want) << c.text;
}

TEST(Tokenizer, EmptyFileIsSilent) {
    Messages m;
    TokenSource* t = tokopenbytes("e.def", "", 0);
    EXPECT_EQ(tokword(t), nullptr);
    // A second read past the end must behave like the first: null again and still no message.
    EXPECT_EQ(tokword(t), nullptr);
    tokclose(t);
    EXPECT_TRUE(m.list().empty());
}

struct Read {
    const char* token;
    int want;            // reader's result
    double value;        // when 0
    const char* message; // printed text, "" for none
};

template <typename Reader> void readcases(const char* what, Reader reader, const std::vector<Read>& cases) {
    for (const Read& c : cases) {
        // Made anew for each case, so joined() holds this case's text alone.
        Messages m;
        std::string text = std::string("first\n") + c.token;
        TokenSource* t = tokopenbytes("n.def", text.data(), (int64)text.size());
        // Takes "first" out of the way, leaving the reader at the token under test.
        tokword(t);
        double v = -12345;
        EXPECT_EQ(reader(t, &v), c.want) << what << " " << c.token;
        // A refused token promises no value, so v is compared on success alone.
        if (c.want == 0) {
            EXPECT_DOUBLE_EQ(v, c.value) << what << " " << c.token;
        }
        EXPECT_EQ(m.joined(), c.message) << what << " " << c.token;
        tokclose(t);
    }
}

TEST(Tokenizer, Integers) {
    // The lambda widens tokint's int32 to the double that readcases compares; a double holds each
    // int32 exactly. A 0x prefix means hexadecimal, but a leading 0 doesn't mean octal: "010" is
    // 10. A syntax error quotes the text from where reading stopped ("12abc" gives "abc", "0x"
    // gives "x"), while a range error quotes the whole token. 0x80000000 is refused and not
    // wrapped to a negative number.
    readcases("tokint",
              [](TokenSource* t, double* v) {
                  int32 i;
                  const int r = tokint(t, &i);
                  *v = i;
                  return r;
              },
              {
                  {"0x10", 0, 16, ""},
                  {"010", 0, 10, ""},
                  {"-010", 0, -10, ""},
                  {"+7", 0, 7, ""},
                  {"0X7fffffff", 0, 2147483647, ""},
                  {"2147483647", 0, 2147483647, ""},
                  {"-2147483648", 0, -2147483648.0, ""},
                  {"\"  42\"", 0, 42, ""},
                  {"12abc", -2, 0, "Error on line n.def:2: expecting int, got \"abc\"\n"},
                  {"0x", -2, 0, "Error on line n.def:2: expecting int, got \"x\"\n"},
                  {"-", -2, 0, "Error on line n.def:2: expecting int, got \"-\"\n"},
                  {"\"\"", -2, 0, "Error on line n.def:2: expecting int, got \"\"\n"},
                  {"2147483648", -2, 0, "Error on line n.def:2: integer out of range, got \"2147483648\"\n"},
                  {"0x80000000", -2, 0, "Error on line n.def:2: integer out of range, got \"0x80000000\"\n"},
                  {"99999999999999999999999", -2, 0,
                   "Error on line n.def:2: integer out of range, got \"99999999999999999999999\"\n"},
                  {"", -1, 0, "Error on line n.def:1: unexpected eof\n"},
              });
}

TEST(Tokenizer, Floats) {
    // tokreal already writes a double, so it needs no adapter. 1e39 fits a double but lies beyond
    // the largest float, about 3.4e38, and is refused; "nan" and "inf" get the same range message.
    readcases("tokreal", tokreal,
              {
                  {"1.5", 0, 1.5, ""},
                  {"-2e3", 0, -2000, ""},
                  {"+.25", 0, 0.25, ""},
                  {"7", 0, 7, ""},
                  {"3x", -2, 0, "Error on line n.def:2: expecting float, got \"x\"\n"},
                  {"x", -2, 0, "Error on line n.def:2: expecting float, got \"x\"\n"},
                  {"1e39", -2, 0, "Error on line n.def:2: number out of range, got \"1e39\"\n"},
                  {"nan", -2, 0, "Error on line n.def:2: number out of range, got \"nan\"\n"},
                  {"inf", -2, 0, "Error on line n.def:2: number out of range, got \"inf\"\n"},
                  {"", -1, 0, "Error on line n.def:1: unexpected eof\n"},
              });
}

TEST(Tokenizer, SymbolsAndTheDefineTable) {
    // The table is shared by the whole process, so it is emptied here and again at the end to keep
    // PICKUP out of other tests.
    symbolsclear();
    EXPECT_EQ(symboldefine("PICKUP", 76), 1);
    // Names match without regard to case, so this is a second definition of PICKUP. It is refused
    // with -1 and the first value, 76, stays.
    EXPECT_EQ(symboldefine("pickup", 99), -1);
    int32 v = 0;
    EXPECT_EQ(symbolfind("Pickup", &v), 1);
    EXPECT_EQ(v, 76);
    EXPECT_EQ(symbolfind("other", &v), 0);
    // toksymbol takes a whole decimal number or a defined name. "0x10" is neither, unlike with
    // tokint, and "3000000000" is still seen as a number and so gets the range message. At the end
    // of the text it returns -1 silently, where tokint prints an error.
    readcases("toksymbol",
              [](TokenSource* t, double* v) {
                  int32 i;
                  const int r = toksymbol(t, &i);
                  *v = i;
                  return r;
              },
              {
                  {"12", 0, 12, ""},
                  {"-3", 0, -3, ""},
                  {"pickUP", 0, 76, ""},
                  {"12x", -2, 0, "Error on line n.def:2: expecting symbol, got \"12x\"\n"},
                  {"0x10", -2, 0, "Error on line n.def:2: expecting symbol, got \"0x10\"\n"},
                  {"3000000000", -2, 0, "Error on line n.def:2: integer out of range, got \"3000000000\"\n"},
                  {"", -1, 0, ""},
              });
    symbolsclear();
    EXPECT_EQ(symbolfind("pickup", &v), 0);
}

TEST(Tokenizer, LongTokensAreQuotedShort) {
    Messages m;
    const std::string text = "x" + std::string(100000, 'y');
    TokenSource* t = tokopenbytes("long.def", text.data(), (int64)text.size());
    int32 v;
    EXPECT_EQ(tokint(t, &v), -2);
    ASSERT_EQ(m.list().size(), 1u);
    // The token has 100001 characters, yet the message stays under 200: it is cut and closed with
    // "..." before the quote.
    EXPECT_LT(m.list()[0].size(), 200u);
    EXPECT_NE(m.list()[0].find("yyy...\"\n"), std::string::npos) << m.list()[0];
    tokclose(t);
    // One byte over the limit. The open returns null, so there is no source to close.
    const std::string big((size_t)SCRIPT_SIZE_LIMIT + 1, ' ');
    EXPECT_EQ(tokopenbytes("big.def", big.data(), (int64)big.size()), nullptr);
    EXPECT_EQ(m.list().back(), "Script big.def is too large to read\n");
}

TEST(Tokenizer, BlocksAndKeywords) {
    Messages m;
    const std::string text = "{tile 5 { in } } after\n{\nx\nnot-a-brace\n{ never closed";
    TokenSource* t = tokopenbytes("b.def", text.data(), (int64)text.size());
    int32 end = -7;
    // tokblock takes just the opening brace and stores the byte offset of its match; the contents
    // are still unread.
    ASSERT_EQ(tokblock(t, &end), 0);
    EXPECT_EQ(text[(size_t)end], '}');
    EXPECT_EQ(end, (int32)text.find("} after"));
    const TokenKeyword words[] = {{"TILE", 1}, {"after", 2}};
    EXPECT_EQ(tokkeyword(t, words, 2), 1); // text glued to the brace is the next token
    // Jumps past the block, over whatever of it was left unread. position and end are both byte
    // offsets into the same text.
    t->position = end + 1;
    EXPECT_EQ(tokkeyword(t, words, 2), 2);
    // A word that matches no keyword gives -1 but is used up all the same, so the next read starts
    // at "x".
    EXPECT_EQ(tokkeyword(t, words, 2), -1); // "{" consumed
    int32 keep = -7;
    EXPECT_EQ(tokblock(t, &keep), -1); // "x"
    EXPECT_EQ(m.joined(), "Error on line b.def:3: expecting '{'\n");
    // The failed tokblock used up "x" as well; otherwise "x" would come back here.
    EXPECT_EQ(tokword(t), std::string("not-a-brace"));
    EXPECT_EQ(tokblock(t, &keep), 0); // no matching brace: the rest is skipped
    // An unclosed block returns 0 without writing the end offset, so a caller that needs to tell
    // the two apart must set the variable beforehand.
    EXPECT_EQ(keep, -7);
    EXPECT_EQ(tokword(t), nullptr);
    // -2 marks the end of the text, as distinct from -1 for an unknown word.
    EXPECT_EQ(tokkeyword(t, words, 2), -2);
    tokclose(t);
}

} // namespace
