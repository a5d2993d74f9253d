// The studio's side of the world: what the page's map, room form and "New
// room" ask of the world folder, answered with the map tool's reader,
// layout and check and the game's room reader and writer. Every answer is
// one JSON object in UTF-8; the world's texts are code page 437 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/disk.h"

// A save or a new room is refused with kChangedMeanwhile (console/disk.h)
// when the file is no longer the one the form opened (another tab, or the
// game, wrote it meanwhile); the page's store answers so too when it sees
// that at the moment of writing.

// The whole map as the map tool writes it for front ends (rooms and the
// missing names with their cells on the compass grid, the edges, the start,
// the --check findings), with each room's name bytes and the node of the
// player's room (a position as the player's run holds it; empty for none).
std::string StudioMapJson(Disk& disk, std::string_view player);

// A room's twelve lines as the game reads them, its file name, the file's
// name bytes (one character per byte) and a version of its content that a
// save names to show which file it was made from.
std::string StudioRoomJson(Disk& disk, std::string_view name);

// Writes the twelve lines (UTF-8, as typed) to the room's file in one
// replacement, unless the file's content is no longer of that version.
std::string StudioSaveJson(Disk& disk, std::string_view name,
                           const std::array<std::string, 12>& lines, std::string_view version);

// Creates the room of the typed name, titled with its name. With from and a
// direction (0 to 5, north to down) the room from, of that version, gets
// an exit that way to the new room, and the new room an exit back the
// opposite way, as MAKEFIVE links a new room to the room it was made in.
std::string StudioNewRoomJson(Disk& disk, std::string_view typed, std::string_view from,
                              int direction, std::string_view version);

// What a typed line becomes in the file (code page 437, a character
// without a form there as "?") and shows as, and its length there.
std::string StudioPreviewJson(std::string_view typed);

// Why a typed name cannot be a new room's, or empty when it can.
std::string NewRoomNameRefusal(Disk& disk, std::string_view typed);

// The version a save names: a hash of the file's bytes.
std::string ContentVersion(std::string_view content);

// Renames a room: the file is written under the typed name (the name
// rules of "New room"; a change of letter case alone is allowed), and every
// exit line naming the room, each title's "*" and "@" marker word pointing
// to it and Vorlan.cfg's position are rewritten to the new name. The old
// file is left for the page to remove ("remove", its key): a disk here has
// no removal. "left" lists what leads to the room but cannot be rewritten
// exactly (TAKE and LOOK answers taken from a title's text).
std::string StudioRenameJson(Disk& disk, std::string_view from, std::string_view typed);

// Gives the room from an exit that way (0 to 5) to the room to, and with
// back the room to the exit the opposite way back, when that exit is free.
std::string StudioConnectJson(Disk& disk, std::string_view from, int direction, std::string_view to,
                              bool back);

// Makes the room the world's start: Vorlan.cfg's position, its counter
// kept.
std::string StudioStartJson(Disk& disk, std::string_view room);

// The rooms whose file name or any line holds the typed text, in any
// letter case: the file name first, then the rooms by their lines.
std::string StudioFindJson(Disk& disk, std::string_view typed);
