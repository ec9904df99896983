/*
 * Gives the layout readers their view of the working text: the line at its front, the step to the
 * next one, and lookups by label that consume nothing.
 */
#include "spool/LineReader.h"

#include "common/Text.h"

namespace scan {
namespace {
constexpr std::string_view kCrLf = "\r\n";
}

bool HoldsLineEnd(const SpoolDocument& doc) {
  return doc.Working.Seen().find(kCrLf) != std::string_view::npos;
}

std::string_view CurrentLine(const SpoolDocument& doc) {
  const std::string_view seen = doc.Working.Seen();
  const size_t at = seen.find(kCrLf);
  return at == std::string_view::npos ? std::string_view() : seen.substr(0, at);
}

void AdvanceLine(SpoolDocument& doc) {
  const size_t at = doc.Working.Seen().find(kCrLf);
  // Without a line end just one byte goes, so callers that loop test HoldsLineEnd to know when to
  // stop.
  doc.Working.DropFront(at == std::string_view::npos ? 1 : at + 2);
}

std::string SplitColumns(SpoolDocument& doc, std::string_view line) {
  // The first non-empty left column is kept until a caller clears LeftColumnText; later lines do
  // not overwrite it.
  if (doc.TypeDMS == "2" && doc.LeftColumnText.empty()) {
    std::string left = Trim(Copy(line, 1, 40));
    if (!left.empty()) doc.LeftColumnText = std::move(left);
  }
  return Trim(Copy(line, 41, 100));
}

std::string ValueAfterLabel(const SpoolDocument& doc, std::string_view label, long skip,
                            long width) {
  const std::string_view text = doc.Working.View();
  const size_t p = Pos(label, text);
  std::string value;
  if (p != 0) {
    const std::string_view after = text.substr(p - 1 + label.size());
    const std::string_view window = after.substr(0, 10000);
    // A value counts only if its line ends within the window; otherwise it stays empty.
    const size_t end = Pos(kCrLf, window);
    if (end != 0) value = std::string(window.substr(0, end - 1));
  }
  // Skip 40 with width 40 yields columns 41 to 80 after the label; a zero width sets no limit.
  if (skip != 0) value = Copy(value, skip + 1, 10000);
  if (width != 0) value = Copy(value, 1, width);
  return Trim(value);
}

}  // namespace scan
