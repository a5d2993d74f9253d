// Texts are code page 437 bytes; the terminal speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

// Every byte as its code page 437 character; control bytes as their glyphs.
std::string Cp437ToUtf8(std::string_view text);
void AppendGlyph(std::string& out, unsigned char byte);
// Appends what Cp437ToUtf8 makes of the text, plain ASCII in one go.
void AppendUtf8(std::string& out, std::string_view cp437);

// The character a byte of typed text shows as: ASCII as itself, every other
// byte as its glyph.
char32_t Cp437Char(unsigned char byte);
// The bytes of the UTF-8 character that begins with lead: 1 for ASCII, 2 to
// 4, or 0 for a byte that begins none.
int Utf8Length(unsigned char lead);

// Typed UTF-8 as code page 437: a character without a form there becomes
// "?"; bytes that are not UTF-8 are kept as they are. ASCII control bytes
// stay as typed.
std::string Utf8ToCp437(std::string_view text);
