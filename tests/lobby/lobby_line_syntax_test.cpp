// The token syntax of lobby lines: quoted and bare tokens, the rest of a line, escapes, and
// the integer rule.
#include "lobby/lobby_line_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how lobby lines are cut into tokens, read as integers, escaped and compared with words. N
// and W convert between narrow and wide text so that the cases can be plain literals.
// NextLobbyToken removes what it reads from the line it is given, so the token cases compare both
// the result and the remainder.
std::string N(const CWideString& text) { return text.ToNarrow().Text(); }
CWideString W(const std::string& text) { return CNarrowString(text.c_str()).ToWide(); }

// A nonzero rest makes a bare token run to the end of the line, less its trailing spaces; a quoted
// token still ends at its closing quote.
struct TokenCase {
  const char* line;
  int rest;
  std::string token;
  std::string left;
};

class LobbyLineSyntaxTest : public testing::TestWithParam<TokenCase> {};

TEST_P(LobbyLineSyntaxTest, TakesOneTokenAndLeavesTheRest) {
  const TokenCase& c = GetParam();
  CWideString line = W(c.line);
  EXPECT_EQ(N(NextLobbyToken(line, c.rest)), c.token);
  EXPECT_EQ(N(line), c.left);
}

// Escapes are decoded only inside quotes, and an incomplete, non-hex or %00 escape stays as
// written. In "%%41" the first percent sign has no two hex digits after it and is kept, then %41
// becomes A, giving "%A".
INSTANTIATE_TEST_SUITE_P(
    Tokens, LobbyLineSyntaxTest,
    testing::Values(TokenCase{"\"a%22b\" c", 0, "a\"b", "c"},
                    TokenCase{"\"50%25\"", 0, "50%", ""},
                    TokenCase{"\"%41%62\"", 0, "Ab", ""},
                    TokenCase{"\"%2a%2A\"", 0, "**", ""},
                    TokenCase{"  word  more words", 0, "word", "more words"},
                    TokenCase{"  word  more words  ", 1, "word  more words", ""},
                    TokenCase{"\"abc", 0, "abc", ""},
                    TokenCase{"\"\"", 0, "", ""},
                    TokenCase{"ab\"cd ef", 0, "ab\"cd", "ef"},
                    TokenCase{"\"quoted\" tail", 1, "quoted", "tail"},
                    TokenCase{"word\r next", 0, "word\r", "next"},
                    TokenCase{"\n\t word", 0, "word", ""},
                    TokenCase{"%22 x", 0, "%22", "x"},
                    TokenCase{"%22 x", 1, "%22 x", ""},
                    TokenCase{"\"50%4\"", 0, "50%4", ""},
                    TokenCase{"\"50%\"", 0, "50%", ""},
                    TokenCase{"\"a%00b\"", 0, "a%00b", ""},
                    TokenCase{"\"%zz%4g%g4\"", 0, "%zz%4g%g4", ""},
                    TokenCase{"\"%%41\"", 0, "%A", ""},
                    TokenCase{"", 0, "", ""},
                    TokenCase{"   ", 1, "", ""}));

// Reading skips leading space, takes a sign and stops at the first other character, so " +7x"
// gives 7. 4294967295 keeps its low 32 bits and becomes -1, while a number too long for 64 bits
// gives 0.
TEST(LobbyIntegerTest, ReadsAsAtolWithThirtyTwoBits) {
  const struct {
    const char* token;
    i32 value;
  } cases[] = {{"42", 42},         {"-5", -5},          {" +7x", 7},
               {"x", 0},           {"", 0},             {"4294967295", -1},
               {"16777343", 16777343}, {"12345678901234567890", 0}};
  for (const auto& c : cases) EXPECT_EQ(LobbyTokenToInt(W(c.token)), c.value) << c.token;
}

TEST(LobbyArgumentTest, QuotesAndPercentSignsGoOutEscaped) {
  CNarrowString line("/send");
  AppendLobbyArgument(line, W("say \"hi\" 100%"));
  EXPECT_STREQ(line.Text(), "/send \"say %22hi%22 100%25\"");
  // What goes out escaped comes back whole through the tokenizer.
  CWideString received = CNarrowString(line.Text() + 6).ToWide();
  EXPECT_EQ(N(NextLobbyToken(received, 0)), "say \"hi\" 100%");
  // An empty remainder shows that the escaped quotes did not end the token early.
  EXPECT_TRUE(received.IsEmpty());
}

TEST(LobbyWordTest, IgnoresAsciiCaseOnly) {
  EXPECT_TRUE(IsLobbyWord(W("LOGIN"), "login"));
  EXPECT_TRUE(IsLobbyWord(W("LoGin"), "login"));
  // One letter too many and one too few: a shared beginning is not a match.
  EXPECT_FALSE(IsLobbyWord(W("logins"), "login"));
  EXPECT_FALSE(IsLobbyWord(W("logi"), "login"));
}

}  // namespace
