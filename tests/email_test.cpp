#include "spool/Email.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scan {
namespace {

TEST(Email, Rules) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"jean.martin@garage-exemple.fr", true},
      {"a@b.cd", true},  // six characters, the shortest that passes
      {"JEAN.MARTIN@ORANGE.FR", true},
      {"1@b.cd", true},
      {"-@b.cd", true},
      {"_x@b.cd", true},
      {"a..b@c.de", true},
      {"a@b..cd", true},
      {"a@b.c-d", true},
      {"a@1.23", true},
      // Rule 1: only the 40 characters.
      {"jean martin@orange.fr", false},
      {"jean+x@orange.fr", false},
      {"a@b.fr;c@d.fr", false},
      {"o'brien@orange.fr", false},
      {"jos\xE9@orange.fr", false},
      {"JOS\xC9@ORANGE.FR", false},
      {"jean\t@orange.fr", false},
      {std::string("jean\0@orange.fr", 15), false},
      // Rule 2: first character.
      {"@orange.fr", false},
      {".jean@orange.fr", false},
      // Rule 3: length.
      {"", false},
      {"a@b.c", false},
      {"ab@.c", false},
      // Rule 4: last two characters.
      {"jean@orange.f", false},
      {"jean@orange.fr.", false},
      {"jean@orange..", false},
      // Rule 5: an "@".
      {"jean.orange.fr", false},
      // Rule 6: a second "@".
      {"jean@orange@fr.fr", false},
      {"jean@@orange.fr", false},
      // Rules 7 and 8: a "." next to the "@".
      {"jean.@orange.fr", false},
      {"jean@.orange.fr", false},
      // Rule 9: a "." after the "@".
      {"jean.martin@orange", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidEmail(c.text), c.valid);
  }
}

TEST(Email, LooksOnlyAt255CharactersAfterTheAt) {
  const std::string local = "a";
  const std::string domain = "b." + std::string(253, 'c');  // 255 characters
  EXPECT_TRUE(IsValidEmail(local + "@" + domain));
  EXPECT_TRUE(IsValidEmail(local + "@" + domain + "@xx"));
  EXPECT_FALSE(IsValidEmail(local + "@" + domain.substr(0, 254) + "@xx"));
  // No "." among the 255 after the "@": one further on does not count.
  EXPECT_FALSE(IsValidEmail("a@" + std::string(255, 'c') + ".fr"));
}

TEST(Email, TextHandedInIsNotChanged) {
  const std::string text = "JEAN@ORANGE.FR";
  EXPECT_TRUE(IsValidEmail(text));
  EXPECT_EQ(text, "JEAN@ORANGE.FR");
}

}  // namespace
}  // namespace scan
