// The studio's WebAssembly module: the map, the room form's reads and
// saves, "New room", "Rename room", "Connect", "Start here" and "Find room", over the world the
// page keeps in the browser (the same browser disk as the game's, over the DiskHost of
// web/src/bridge.js). The page puts its arguments in Module.studioArgs (byte arrays) and
// takes the answer, one JSON text, from Module.studioOut (StudioModule there).
#include <emscripten.h>

#include <array>
#include <string>

#include "host/browser_disk.h"
#include "studio/studio_core.h"

EM_JS(int, studio_arg_size, (int i), { return Module.studioArgs[i].length; });
EM_JS(void, studio_arg_copy, (int i, char* to), { HEAPU8.set(Module.studioArgs[i], to); });
EM_JS(void, studio_out, (const char* text, int len),
      { Module.studioOut = new TextDecoder().decode(HEAPU8.subarray(text, text + len)); });

namespace {

std::string Arg(int i) {
  std::string out(static_cast<std::size_t>(studio_arg_size(i)), '\0');
  studio_arg_copy(i, out.data());
  return out;
}

void Answer(const std::string& json) {
  studio_out(json.data(), static_cast<int>(json.size()));
}

}  // namespace

extern "C" {

// The position of the player's run.
EMSCRIPTEN_KEEPALIVE void studio_map() {
  BrowserDisk disk;
  Answer(StudioMapJson(disk, Arg(0)));
}

// A room name.
EMSCRIPTEN_KEEPALIVE void studio_room() {
  BrowserDisk disk;
  Answer(StudioRoomJson(disk, Arg(0)));
}

// The room's name, its version, then its twelve lines as typed.
EMSCRIPTEN_KEEPALIVE void studio_save() {
  BrowserDisk disk;
  std::array<std::string, 12> lines;
  for (int n = 0; n < 12; ++n) lines[n] = Arg(2 + n);
  Answer(StudioSaveJson(disk, Arg(0), lines, Arg(1)));
}

// The new room's name, the room to link it from (or empty), the direction
// 0 to 5 (or -1) and that room's version.
EMSCRIPTEN_KEEPALIVE void studio_new_room(int direction) {
  BrowserDisk disk;
  Answer(StudioNewRoomJson(disk, Arg(0), Arg(1), direction, Arg(2)));
}

// The room's name and its new name, as typed.
EMSCRIPTEN_KEEPALIVE void studio_rename() {
  BrowserDisk disk;
  Answer(StudioRenameJson(disk, Arg(0), Arg(1)));
}

// The room from and the room to; the direction 0 to 5 and 1 for the way back.
EMSCRIPTEN_KEEPALIVE void studio_connect(int direction, int back) {
  BrowserDisk disk;
  Answer(StudioConnectJson(disk, Arg(0), direction, Arg(1), back != 0));
}

// The room to start in.
EMSCRIPTEN_KEEPALIVE void studio_start() {
  BrowserDisk disk;
  Answer(StudioStartJson(disk, Arg(0)));
}

// The text looked for, as typed.
EMSCRIPTEN_KEEPALIVE void studio_find() {
  BrowserDisk disk;
  Answer(StudioFindJson(disk, Arg(0)));
}

// A typed line.
EMSCRIPTEN_KEEPALIVE void studio_preview() {
  Answer(StudioPreviewJson(Arg(0)));
}

}  // extern "C"

int main() {}
