/*
 * Feeds title lines to Starword and Atword, and pairs of object and text to Eightafter, and
 * compares the words cut out of them. Marker words come back upper-cased and padded with spaces to
 * eight characters; Eightafter's result is upper-cased too but may be shorter. Each title line
 * gets its own TestWorld, so no position or output carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include "actions/actions.h"
#include "support/test.h"

namespace {

const std::string kEight(8, ' ');

}  // namespace

// A title without the marker is cut from its first character: "DiningRm *Bible" has no "@", so
// Atword gives "DININGRM". A marker that ends the line gives eight spaces.
TEST(ActionMarkersTest, StarwordAndAtwordTakeEightCharactersAfterTheFirstMarker) {
  struct Case {
    std::string line1;
    std::string star, at;
  } cases[] = {
      // The shape a written page has: name, "*", next page, spaces, "@".
      {"Page*kitchen" + kEight + "@LivingRm", "KITCHEN ", "LIVINGRM"},
      {"Hall *Lib @Kitchen", "LIB @KIT", "KITCHEN "},
      {"DiningRm *Bible", "BIBLE   ", "DININGRM"},
      {" First Room for Example", " FIRST R", " FIRST R"},
      {"Tower*", kEight, "TOWER*  "},
      {"Tower@", "TOWER@  ", kEight},
      {"", kEight, kEight},
      {"a*b*c@d@e", "B*C@D@E ", "D@E     "},
      {"Caf\x82 *caf\x82s", "CAF\x82S   ", "CAF\x82 *CA"},
      // A marker near the end of a full line: the padding goes beyond 80.
      {std::string(75, 'x') + "*abcd", "ABCD    ", "XXXXXXXX"},
      {std::string(79, 'x') + "@", "XXXXXXXX", kEight},
  };
  for (const Case& c : cases) {
    TestWorld t;
    World& w = t.s.world;
    w.record.Line1 = c.line1;
    w.Oldposition = "Before";
    Starword(t.s);
    EXPECT_EQ(w.Position.str(), c.star) << c.line1;
    Atword(t.s);
    EXPECT_EQ(w.Position.str(), c.at) << c.line1;
    EXPECT_EQ(w.record.Line1.str(), c.line1);
    EXPECT_EQ(w.Oldposition.str(), "Before");
    EXPECT_EQ(t.con.transcript, "");
  }
}

// The cut starts one character past where the object begins, not past its end: "KEY" in "Hall
// KEYCELLAR" gives "EYCELLAR". When the object is not found, the cut starts at the text's first
// character.
TEST(ActionMarkersTest, EightafterStartsAtTheObjectsSecondCharacterWithoutPadding) {
  struct Case {
    const char* object;
    const char* text;
    const char* result;
  } cases[] = {
      {"KEY", "Hall KEYCELLAR", "EYCELLAR"},
      {"K", "Hall KCELLAR", "CELLAR"},
      {"KEY", "Hall keycellar", "HALL KEY"},  // the search keeps letter case
      {"KEY", "Hall KEYkeyKEYCELLAR", "EYKEYKEY"},
      {"KEY", "KEY", "EY"},
      {"X", "ABX", ""},
      {"", "ABCDEFGHIJ", "BCDEFGHI"},
      {"", "", ""},
      {"KEY", "", ""},
      {"KEY", "Hall", "HALL"},
      {"LONGOBJECT", "Hi", "HI"},
      {"\x82", "caf\x82s and more", "S AND MO"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Eightafter(c.object, c.text), c.result) << c.object << " in " << c.text;
}
