// Narrow (UTF-8) and wide (UTF-16) text, the backslash-n line-break escape, ASCII
// lower-casing for names and ids, and numbers as text in the engine's formats.
#pragma once

#include <string>

// ASCII-only lower-case copy: only A..Z change, whatever the C locale, so names and ids
// never depend on the language that is set and UTF-8 bytes stay whole.
std::string ToLower(const std::string& text);
std::string ToLowerCopy(const std::string& text);

// UTF-16 to UTF-8 unit by unit: surrogates are not combined, each becomes three bytes.
void WideToUtf8(const std::u16string& text, std::string& out);
std::string ToUtf8(const std::u16string& text);

// Every backslash + "n" becomes a line feed, then UTF-8 is decoded (invalid bytes become
// U+FFFD). The result ends at an embedded zero.
void Utf8ToWide(const std::string& text, std::u16string& out);

void ToString(const float& value, std::string& out);  // "%f"
void ToString(const int& value, std::string& out);    // "%i"
std::string ToString(const int& value);
void ToString(const unsigned short& value, std::string& out);  // "%u"
std::string ToString(const unsigned short& value);
void ToString(const unsigned& value, std::string& out);  // "%u"
std::string ToString(const unsigned& value);

// The C library's atoi and atof rules (leading white space skipped, optional sign, the
// longest valid prefix, 0 when there is none), but with "." as the decimal point whatever
// the C locale says. Integers out of range are held to the int range.
int ParseInt(const std::string& text);
float ParseFloat(const std::string& text);
// The one "yes" of settings, properties and descriptions: exactly "1" or "true"; every
// other text (" 1", "TRUE", "yes", "") is false.
bool ParseBool(const std::string& text);
// Reads one number as scanf's "%f" does, starting at text[pos] (white space skipped);
// on success pos moves past it.
bool ParseFloatAt(const std::string& text, size_t& pos, float& out);
