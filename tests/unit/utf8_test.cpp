// platform::isValidUTF8 against utf8cpp's utf8::is_valid, the reference:
// every string of one to three bytes, the four-byte ones around every
// boundary of the well-formed sequences, each alone and after eight ASCII
// bytes (where the reader goes by words) and before a tail.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include <utf8.h>

#include "os/Text.h"

namespace {

using solvane::platform::isValidUTF8;

bool reference(const std::string& text) { return utf8::is_valid(text.begin(), text.end()); }

// `bytes` alone, after eight ASCII bytes, and with an ASCII byte after it.
void expectAsReference(const std::string& bytes, int& wrong) {
  for (const std::string& text : {bytes, "abcdefgh" + bytes, bytes + "z"}) {
    if (isValidUTF8(text) != reference(text)) {
      if (++wrong <= 10) ADD_FAILURE() << ::testing::PrintToString(text);
    }
  }
}

TEST(Utf8, EveryStringOfUpToThreeBytesAsTheReference) {
  int wrong = 0;
  std::string text;
  for (int a = 0; a < 256; ++a) {
    expectAsReference(std::string(1, static_cast<char>(a)), wrong);
    for (int b = 0; b < 256; ++b) {
      text = {static_cast<char>(a), static_cast<char>(b)};
      expectAsReference(text, wrong);
      // The third byte only where the first two may begin a sequence.
      if (a < 0xE0) continue;
      for (int c = 0; c < 256; ++c) {
        text = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        if (isValidUTF8(text) != reference(text) && ++wrong <= 10) {
          ADD_FAILURE() << ::testing::PrintToString(text);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Utf8, FourByteSequencesAsTheReference) {
  constexpr std::array<int, 8> kEdges{0x00, 0x7F, 0x80, 0x8F, 0x90, 0xBF, 0xC0, 0xFF};
  int wrong = 0;
  for (int a = 0xF0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (const int c : kEdges) {
        for (const int d : kEdges) {
          expectAsReference({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                             static_cast<char>(d)},
                            wrong);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // Text as the tables hold it: whole sequences between ASCII words.
  EXPECT_TRUE(isValidUTF8("CI\tC\xc3\xb4te d\xe2\x80\x99Ivoire\n# \xf0\x9f\x8c\x85 sunrise"));
  EXPECT_FALSE(isValidUTF8("Zurich, Bu\xcc"));
}

}  // namespace
