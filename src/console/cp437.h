// Texts are code page 437 bytes; the terminal speaks UTF-8.
#pragma once

#include <string>
#include <string_view>

// Every byte as its code page 437 character; control bytes as their glyphs.
std::string Cp437ToUtf8(std::string_view text);
void AppendGlyph(std::string& out, unsigned char byte);
// Appends what Cp437ToUtf8 makes of the text, plain ASCII in one go.
void AppendUtf8(std::string& out, std::string_view cp437);

// Typed UTF-8 as code page 437: a character without a form there becomes
// "?"; bytes that are not UTF-8 are kept as they are. ASCII control bytes
// stay as typed.
std::string Utf8ToCp437(std::string_view text);
