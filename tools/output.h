// Printing: aligned text for people, JSON (--json) for programs.
#ifndef XRQ_TOOLS_OUTPUT_H
#define XRQ_TOOLS_OUTPUT_H

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace admin {

using Json = nlohmann::ordered_json;

// Columns padded to their widest cell; line breaks inside a cell become
// blanks so that one row stays one line.
class TextTable {
 public:
  explicit TextTable(std::vector<std::string> head) : head_(std::move(head)) {}
  void Row(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
  bool empty() const { return rows_.empty(); }
  void Print() const;

 private:
  std::vector<std::string> head_;
  std::vector<std::vector<std::string>> rows_;
};

// "name:  value" lines with the values aligned.
void PrintFields(const std::vector<std::pair<std::string, std::string>>& fields);

void PrintJson(const Json& value);

std::string Join(const std::vector<std::string>& parts, const std::string& separator);

// Text cut to max characters (not bytes) with "..." when it was longer.
std::string Shorten(const std::string& text, size_t max);

}  // namespace admin

#endif
