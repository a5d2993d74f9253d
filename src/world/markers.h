// The title line names other rooms: after a "*" (READ, LOOK), after an "@"
// (UNR), and at an object's name written in capitals (TAKE). These are the
// names the commands go to, before any lookup; the play commands and the
// map both build them here.
#pragma once

#include <string>
#include <string_view>

// The eight characters after the first marker ('*' or '@') of the title
// line, upper-cased, or the line's first eight when it has none. Always
// eight characters: a short name or a marker at the very end is padded with
// spaces.
std::string MarkerWord(std::string_view title, char marker);

// TAKE's room: the eight characters of text from the object's second
// character on (the text's first eight when the object is not in it; case
// counts, so only an object written in capitals is found in a title line),
// upper-cased, without padding: it may be shorter than eight, or empty.
std::string Eightafter(std::string_view object, std::string_view text);
