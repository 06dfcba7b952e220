// Values of the formula language: a list of texts, of numbers or of times
// (a list is never mixed), or an error that travels up through every
// operation that meets it. A single value is a list of one.
#ifndef XRQ_PLATFORM_FORMULA_VALUE_H
#define XRQ_PLATFORM_FORMULA_VALUE_H

#include <cstdint>
#include <string>
#include <vector>

namespace xrq::formula {

class Value {
 public:
  enum Type : uint8_t { kText, kNumber, kTime, kError };

  Value() : type_(kText), text_(1) {}  // "" : what an absent field gives

  static Value Text(std::string s);
  static Value TextList(std::vector<std::string> list);
  static Value Number(double d);
  static Value NumberList(std::vector<double> list);
  static Value Time(int64_t usec);
  static Value TimeList(std::vector<int64_t> list);
  static Value Bool(bool b) { return Number(b ? 1 : 0); }
  static Value Error(std::string message);
  // What @Command, @DbCommand and @URLOpen give: a text list holding the
  // kind ("Command", "DbCommand", "URLOpen") then the arguments as text,
  // marked as an action for the web task.
  static Value Action(std::vector<std::string> kindAndArgs);

  Type type() const { return type_; }
  bool is_error() const { return type_ == kError; }
  bool is_action() const { return action_; }
  size_t size() const;
  // [""] counts as an empty list (what @Elements reports).
  bool empty() const { return type_ == kText && text_.size() == 1 && text_[0].empty(); }

  const std::vector<std::string>& texts() const { return text_; }
  const std::vector<double>& numbers() const { return number_; }
  const std::vector<int64_t>& times() const { return time_; }
  const std::string& error() const { return text_[0]; }

  // Element i alone (same type).
  Value At(size_t i) const;

  // True when the value is a number list with a non-zero element.
  bool IsTrue() const;
  // Every element as text (numbers and times formatted).
  std::vector<std::string> AsTexts() const;
  // Elements joined by sep.
  std::string Join(const std::string& sep) const;

  bool operator==(const Value& o) const;

 private:
  Type type_;
  bool action_ = false;
  std::vector<std::string> text_;  // kText; kError: the message
  std::vector<double> number_;
  std::vector<int64_t> time_;
};

// 21.0 gives "21", 2121.7 gives "2121.7".
std::string NumberToText(double d);
// "YYYY-MM-DD HH:MM:SS" UTC.
std::string TimeToText(int64_t usec);
struct CivilTime {
  int64_t year;
  int month, day, hour, minute, second;
};
CivilTime SplitTime(int64_t usec);
// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]" (UTC); false otherwise.
bool TextToTime(const std::string& s, int64_t* usec);
// ASCII letters to lower case (item and variable names compare this way).
std::string AsciiLower(std::string s);
// Reads a whole text as a number (blanks around it allowed).
bool TextToNumber(const std::string& s, double* d);

}  // namespace xrq::formula

#endif
