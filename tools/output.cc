/*
 * Formats the tool's output. TextTable and PrintFields pad columns by their width on screen,
 * counting UTF-8 lead bytes, turn line breaks and tabs into blanks, and trim trailing blanks.
 * Widths are measured on the same flattened text that gets printed, so columns line up. PrintJson
 * writes indented JSON, and Shorten cuts by characters rather than bytes.
 */
#include "tools/output.h"

#include <cstdio>

namespace admin {
namespace {

// Width on screen: UTF-8 continuation bytes take no column.
size_t Columns(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) {
    // Only bytes of the form 10xxxxxx are skipped, so "né" (3 bytes) counts as 2 columns; every
    // character counts as one column.
    if ((c & 0xC0) != 0x80) n++;
  }
  return n;
}

std::string OneLine(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return out;
}

void PrintRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); i++) {
    std::string cell = OneLine(cells[i]);
    line += cell;
    // Every cell except the last is padded to its column width plus two blanks; trailing blanks
    // are trimmed afterwards.
    if (i + 1 < cells.size()) line += std::string(widths[i] - Columns(cell) + 2, ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  printf("%s\n", line.c_str());
}

}  // namespace

void TextTable::Print() const {
  std::vector<size_t> widths(head_.size(), 0);
  for (size_t i = 0; i < head_.size(); i++) widths[i] = Columns(head_[i]);
  for (const auto& row : rows_) {
    // Cells beyond the header's count widen no column.
    for (size_t i = 0; i < row.size() && i < widths.size(); i++) {
      widths[i] = std::max(widths[i], Columns(OneLine(row[i])));
    }
  }
  PrintRow(head_, widths);
  for (const auto& row : rows_) PrintRow(row, widths);
}

void PrintFields(const std::vector<std::pair<std::string, std::string>>& fields) {
  size_t width = 0;
  // The width includes the colon. With labels "id" and "title" the width is 6, so "id:" gets 5
  // blanks and "title:" gets 2, and every value starts in column 9.
  for (const auto& f : fields) width = std::max(width, Columns(f.first) + 1);
  for (const auto& f : fields) {
    std::string label = f.first + ":";
    std::string line = label + std::string(width - Columns(label) + 2, ' ') + OneLine(f.second);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    printf("%s\n", line.c_str());
  }
}

void PrintJson(const Json& value) {
  // Replace invalid UTF-8 rather than fail: item values are whatever was stored.
  std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  printf("%s\n", text.c_str());
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); i++) out += (i ? separator : "") + parts[i];
  return out;
}

std::string Shorten(const std::string& text, size_t max) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); i++) {
    if (((unsigned char)text[i] & 0xC0) == 0x80) continue;
    // Continuation bytes are skipped, so a cut never splits a character: Shorten("abcdef", 3)
    // gives "abc...", while a text of exactly max characters is returned whole.
    if (chars == max) return text.substr(0, i) + "...";
    chars++;
  }
  return text;
}

}  // namespace admin
