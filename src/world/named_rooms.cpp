/*
 * Holds the fixed tables of rooms and hands them out as read-only views. Addressees maps names in
 * a PRAY answer to a room, and NamedRooms lists rooms with the command that leads to each. A check
 * at compile time ties the two together.
 */
#include "world/named_rooms.h"

namespace {

// clang-format off
constexpr Addressee kAddressees[] = {
    {"JESUS", Match::kBegins, "HEAVEN"},
    {"CHRIST", Match::kBegins, "HEAVEN"},
    {"YAWEH", Match::kBegins, "HEAVEN"},
    {"JEHOVAH", Match::kBegins, "HEAVEN"},
    {"ADONAI", Match::kBegins, "HEAVEN"},
    {"THE LORD", Match::kBegins, "HEAVEN"},
    {"GOD", Match::kContains, "HEAVEN"},
    {"HOLY SPIRIT", Match::kContains, "HEAVEN"},
    {"THE SPIRIT", Match::kBegins, "HEAVEN"},
    {"MARY", Match::kBegins, "HEAVEN"},
    {"THE FATHER", Match::kBegins, "HEAVEN"},
    {"SACRED HEART", Match::kContains, "HEAVEN"},
    {"THE SAINTS", Match::kBegins, "HEAVEN"},
    {"DEVIL", Match::kBegins, "HELL"},
    {"SATAN", Match::kBegins, "HELL"},
    {"DEMON", Match::kBegins, "HELL"},
    {"EVIL", Match::kBegins, "HELL"},
    {"BAAL", Match::kBegins, "HELL"},
    {"LUCIFER", Match::kBegins, "HELL"},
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
    // Names compare by exact spelling, so DAMN's "Hell" does not stand in for PRAY's "HELL".
    for (const NamedRoom& r : kNamedRooms)
      found = found || (r.name == a.room && std::string_view(r.by) == "PRAY");
    if (!found) return false;
  }
  return true;
}
// A new addressee with a room that has no PRAY row in kNamedRooms stops the build here.
static_assert(EveryAddresseeNamed());

}  // namespace

// The view keeps the table's order, which decides between matches: "EVIL GOD" fits both GOD and
// the later EVIL, so it leads to HELL.
std::span<const Addressee> Addressees() {
  return kAddressees;
}

std::span<const NamedRoom> NamedRooms() {
  return kNamedRooms;
}
