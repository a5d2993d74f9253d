#include "world/named_rooms.h"

namespace {

// clang-format off
constexpr Addressee kAddressees[] = {
    {"JESUS", NameTest::kBegins, "HEAVEN"},
    {"CHRIST", NameTest::kBegins, "HEAVEN"},
    {"YAWEH", NameTest::kBegins, "HEAVEN"},
    {"JEHOVAH", NameTest::kBegins, "HEAVEN"},
    {"ADONAI", NameTest::kBegins, "HEAVEN"},
    {"THE LORD", NameTest::kBegins, "HEAVEN"},
    {"GOD", NameTest::kContains, "HEAVEN"},
    {"HOLY SPIRIT", NameTest::kContains, "HEAVEN"},
    {"THE SPIRIT", NameTest::kBegins, "HEAVEN"},
    {"MARY", NameTest::kBegins, "HEAVEN"},
    {"THE FATHER", NameTest::kBegins, "HEAVEN"},
    {"SACRED HEART", NameTest::kContains, "HEAVEN"},
    {"THE SAINTS", NameTest::kBegins, "HEAVEN"},
    {"DEVIL", NameTest::kBegins, "HELL"},
    {"SATAN", NameTest::kBegins, "HELL"},
    {"DEMON", NameTest::kBegins, "HELL"},
    {"EVIL", NameTest::kBegins, "HELL"},
    {"BAAL", NameTest::kBegins, "HELL"},
    {"LUCIFER", NameTest::kBegins, "HELL"},
};
// clang-format on

constexpr NamedRoom kNamedRooms[] = {
    {kHomeRoom, "GO HOME"}, {kDamnRoom, "DAMN"},   {"HELL", "PRAY"},
    {"HEAVEN", "PRAY"},     {kXyzzyRoom, "XYZZY"},
};

// PRAY's rows lead to no room the table above leaves out.
constexpr bool EveryAddresseeNamed() {
  for (const Addressee& a : kAddressees) {
    bool found = false;
    for (const NamedRoom& r : kNamedRooms)
      found = found || (r.name == a.room && std::string_view(r.by) == "PRAY");
    if (!found) return false;
  }
  return true;
}
static_assert(EveryAddresseeNamed());

}  // namespace

std::span<const Addressee> Addressees() {
  return kAddressees;
}

std::span<const NamedRoom> NamedRooms() {
  return kNamedRooms;
}
