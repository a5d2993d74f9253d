#include "shell/starter_world.h"

#include "console/run_end.h"
#include "play/state.h"
#include "world/names.h"
#include "world/text_file.h"

namespace {

struct StarterRoom {
  const char* file;
  const char* message;  // shown when the file cannot be written
  bool traced;
  const char* lines[12];
};

const StarterRoom kRooms[] = {
    {"Livingrm",
     "Error in Opening File LivingRm",
     true,
     {" First Room for Example", "You are in a large Room with short brown carpeting",
      "The ceiling is flat white, and the room is full of furniture.",
      "A TV is blaring a commercial for cookies. Stairs",
      "rise on the east, a faint light shines from the south.", "diningrm", "fronhall", "kitchen",
      "desk", "botland", "", "Computer"}},
    {"Heaven",
     "Error in Opening File HEAVEN",
     true,
     {" Heaven {FLUTE}", "You are standing in the clouds in the presence of ",
      "the angels. You are guided by your guardian angel", "to your place of Judgement.",
      "God smiles on you... you are home!", "", "", "", "", "", "LivingRm", "Jesus"}},
    {"Hell",
     "Error in Opening File Hell",
     true,
     {" Hell {BAD}", "You are standing in the lake of fire in the presence",
      "of thousands of horrible demons. You are prodded", "to your place of confinement.",
      "You are to be tortured ... forever!", "", "", "", "", "", "", ""}},
    {"DiningRm",
     "Error in Opening File DiningRm",
     false,
     {"DiningRm *Bible", "A Chandelier lamp hangs from the ceiling. The room has a ",
      "rectangular table, with a plaid tablecloth. A thermostat is on",
      "the east wall. The west wall holds an aquarium. A passage ",
      "leads east, another to the south to a noisy room, and a door leads north.", "Patio",
      "LivingRm", "Kitchen", "", "", "", ""}},
    {"Kitchen",
     "Error in Opening File Kitchen",
     false,
     {"Kitchen ", "You are in a bright blue room with a white ceiling. ",
      "a sink lines the north wall, beneath a window. A plaque reads",
      "'My House shall be called a house of Prayer for all people.' ",
      "a table sits in the east side of the room, across from another window.", "", "LivingRm",
      "Upland", "DiningRm", "", "", "food"}},
};

}  // namespace

void MakeDummy(State& s) {
  Io& io = s.io;
  NameIndex& names = s.world.names;
  // Only what is missing is written: a folder that lost its settings (or
  // is given /START) may hold a world, and its rooms and log are not ours to
  // replace.
  auto missing = [&](const char* name) { return !names.Find(io.disk, name); };
  if (missing("Vorlan.cfg")) {
    if (int err = ReplaceWorldFile(io.disk, names, "Vorlan.cfg", CrLfLines({"1", "LivingRm"})))
      throw RunEnd::Runtime(err, "MakeDummy");
  }
  // A new log is written whole like any other file, so that a kill in the
  // middle leaves none rather than an empty one.
  const std::string built = CrLfLines({"New Build on Livingrm."});
  if (int err = missing("Vorlan.log") ? ReplaceWorldFile(io.disk, names, "Vorlan.log", built)
                                      : AppendWorldFile(io.disk, names, "Vorlan.log", built))
    throw RunEnd::Runtime(err, "MakeDummy");
  for (const StarterRoom& room : kRooms) {
    if (room.traced) io.Trace("MakeDummy");
    // A room kept must be one: a link, a folder or a device at a room's
    // name cannot be written, and the world cannot be built around it.
    auto there = names.Find(io.disk, room.file);
    if (there && io.disk.IsFile(*there)) continue;
    std::string text;
    for (const char* line : room.lines) text += std::string(line) + "\r\n";
    if (there || ReplaceWorldFile(io.disk, names, room.file, text) != 0) {
      io.con.WriteLine(room.message);
      throw RunEnd::Exit(4);
    }
  }
}
