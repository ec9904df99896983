// Line reading shared by every parsing stage. A line is the bytes before a
// CR LF; an unterminated last piece of text never reads as a line. Columns
// are 1-based byte positions.
#pragma once

#include <string>
#include <string_view>

#include "spool/SpoolDocument.h"

namespace scan {

// True when the working text holds a CR LF (seen up to its first NUL byte).
bool HoldsLineEnd(const SpoolDocument& doc);

// The bytes of the working text before its first CR LF; empty when it holds
// none. The view stays valid until the working text is assigned anew.
std::string_view CurrentLine(const SpoolDocument& doc);

// Removes the current line and its CR LF; without a line end, removes only
// the first byte.
void AdvanceLine(SpoolDocument& doc);

// The trim of columns 41 to 140 of line. In layout "2" the first non-blank
// left column (1 to 40, trimmed) is kept in LeftColumnText.
std::string SplitColumns(SpoolDocument& doc, std::string_view line);

// The text after the first occurrence of label in the working text, up to
// the end of that line (which must end within 10000 bytes), less its first
// skip bytes, at most width bytes, trimmed. skip or width 0 means none.
std::string ValueAfterLabel(const SpoolDocument& doc, std::string_view label, long skip,
                            long width);

}  // namespace scan
