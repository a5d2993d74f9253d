// What the studio's answers share: the JSON of the world's texts and the
// room files read and written by the game's rules. Only the studio's own
// files include it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/disk.h"
#include "world/names.h"
#include "world/room_format.h"

namespace studio_detail {

// A room's lines, title to items.
using RoomLinesArray = std::array<std::string, kRoomLines>;

// A JSON string of a code page 437 text, as it shows.
void AppendJson(std::string& out, std::string_view cp437);

// A JSON string of bytes, one character per byte: how the page keys files.
void AppendJsonBytes(std::string& out, std::string_view bytes);

// A JSON array of code page 437 texts.
void AppendList(std::string& out, const std::vector<std::string>& texts);

// The answer that refuses, saying why.
std::string Refusal(std::string_view why);

// The file's bytes as the disk holds them now; nullopt when it opens none.
std::optional<std::string> FileContent(Disk& disk, NameIndex& names, std::string_view name,
                                       std::string* file);

// The room's twelve lines by the game's own reading rules.
RoomLinesArray RoomLines(std::string_view content);

// The room file of the twelve code page 437 lines, as the game writes it.
std::string RoomFile(const RoomLinesArray& lines);

// Empty once written; the refusal otherwise. Without write, the refusal of
// a room that changed since it was opened.
std::string WriteRoom(Disk& disk, NameIndex& names, std::string_view name,
                      const std::string& content, bool write = true);

// The answer of a saved room: its file, key and new version.
std::string Saved(std::string_view file, const std::string& content);

// Vorlan.cfg with its position made the room, its first line (the run
// counter) kept; a world without one gets the counter a first run writes.
std::string SettingsText(Disk& disk, NameIndex& names, const std::string& room);

}  // namespace studio_detail
