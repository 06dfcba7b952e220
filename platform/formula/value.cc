/*
 * Implements the formula Value as a type tag plus three vectors, of which only the one matching
 * the type holds elements; text_ also carries an error's message. Also holds the text, number and
 * time conversions the language uses. Times are microseconds since the Unix epoch and are split
 * into civil fields with integer days-from-civil arithmetic.
 */
#include "platform/formula/value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace xrq::formula {
namespace {

constexpr int64_t kUsecPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Uses a March-based year: January and February count as the last months of the previous year,
  // so a leap day falls at the end of the year.
  y -= m <= 2;
  // Floor division by 400, which stays correct for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  // Day of year counted from March. (153 * month + 2) / 5 gives the cumulative days of the 31/30
  // month pattern; March 1 gives 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Each 400-year era has 146097 days, and 719468 moves the origin to the Unix epoch.
  return era * 146097 + (int64_t)doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = (int64_t)yoe + era * 400 + (*m <= 2);
}

// Rounds toward negative infinity, unlike '/'. SplitTime(-1) gets secs -1, days -1 and rest 86399,
// which is 23:59:59 of the previous day.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void AppendPadded(std::string* out, int64_t v, int width) {
  // The sign is written before the zero padding, so -5 at width 2 gives "-05".
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (v < 0) out->push_back('-');
  for (int i = (int)digits.size(); i < width; i++) out->push_back('0');
  out->append(digits);
}

// Reads exactly n digits at s[*pos].
bool Digits(const std::string& s, size_t* pos, int n, int* v) {
  *v = 0;
  for (int i = 0; i < n; i++) {
    // Fails on short text or a non-digit; *pos advances past each digit consumed.
    if (*pos >= s.size() || s[*pos] < '0' || s[*pos] > '9') return false;
    *v = *v * 10 + (s[(*pos)++] - '0');
  }
  return true;
}

}  // namespace

Value Value::Text(std::string s) {
  Value v;
  v.text_[0] = std::move(s);
  return v;
}

Value Value::TextList(std::vector<std::string> list) {
  Value v;
  // An empty list leaves the default [""], so an empty text list equals Value().
  if (!list.empty()) v.text_ = std::move(list);
  return v;
}

Value Value::Number(double d) { return NumberList({d}); }

Value Value::NumberList(std::vector<double> list) {
  // An empty number list becomes the "" text value.
  if (list.empty()) return Value();
  Value v;
  v.type_ = kNumber;
  // text_ is cleared so that size() and == see only the numbers.
  v.text_.clear();
  v.number_ = std::move(list);
  return v;
}

Value Value::Time(int64_t usec) { return TimeList({usec}); }

Value Value::TimeList(std::vector<int64_t> list) {
  if (list.empty()) return Value();
  Value v;
  v.type_ = kTime;
  v.text_.clear();
  v.time_ = std::move(list);
  return v;
}

Value Value::Error(std::string message) {
  Value v;
  v.type_ = kError;
  v.text_[0] = std::move(message);
  return v;
}

Value Value::Action(std::vector<std::string> kindAndArgs) {
  Value v = TextList(std::move(kindAndArgs));
  v.action_ = true;
  return v;
}

size_t Value::size() const {
  switch (type_) {
    case kNumber:
      return number_.size();
    case kTime:
      return time_.size();
    default:
      return text_.size();
  }
}

Value Value::At(size_t i) const {
  switch (type_) {
    case kNumber:
      return Number(number_[i]);
    case kTime:
      return Time(time_[i]);
    case kError:
      // An error returns itself whole for any i.
      return *this;
    default:
      return Text(text_[i]);
  }
}

bool Value::IsTrue() const {
  // Texts and times are never true. A number list is true when any element is non-zero, so 0:2 is
  // true.
  if (type_ != kNumber) return false;
  for (double d : number_)
    if (d != 0) return true;
  return false;
}

std::vector<std::string> Value::AsTexts() const {
  std::vector<std::string> out;
  switch (type_) {
    case kNumber:
      for (double d : number_) out.push_back(NumberToText(d));
      return out;
    case kTime:
      for (int64_t t : time_) out.push_back(TimeToText(t));
      return out;
    default:
      // A text value and an error both return text_; for an error that is its message.
      return text_;
  }
}

std::string Value::Join(const std::string& sep) const {
  std::string out;
  std::vector<std::string> parts = AsTexts();
  for (size_t i = 0; i < parts.size(); i++) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

bool Value::operator==(const Value& o) const {
  // Numbers compare with ==, so a value holding NaN never equals itself.
  return type_ == o.type_ && action_ == o.action_ && text_ == o.text_ && number_ == o.number_ && time_ == o.time_;
}

std::string NumberToText(double d) {
  if (std::isnan(d)) return "NaN";
  // Returning "0" here keeps -0 from printing as "-0".
  if (d == 0) return "0";  // also -0
  char buf[64];
  // to_chars without a format gives the shortest text that reads back to the same double.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

CivilTime SplitTime(int64_t usec) {
  int64_t secs = FloorDiv(usec, kUsecPerSecond);
  int64_t days = FloorDiv(secs, kSecondsPerDay);
  // rest is always in [0, 86399] because days was floored.
  int64_t rest = secs - days * kSecondsPerDay;
  CivilTime c;
  unsigned m, d;
  CivilFromDays(days, &c.year, &m, &d);
  c.month = (int)m;
  c.day = (int)d;
  c.hour = (int)(rest / 3600);
  c.minute = (int)(rest / 60 % 60);
  c.second = (int)(rest % 60);
  return c;
}

std::string TimeToText(int64_t usec) {
  CivilTime c = SplitTime(usec);
  std::string out;
  AppendPadded(&out, c.year, 4);
  out += '-';
  AppendPadded(&out, c.month, 2);
  out += '-';
  AppendPadded(&out, c.day, 2);
  out += ' ';
  AppendPadded(&out, c.hour, 2);
  out += ':';
  AppendPadded(&out, c.minute, 2);
  out += ':';
  AppendPadded(&out, c.second, 2);
  return out;
}

bool TextToTime(const std::string& s, int64_t* usec) {
  size_t pos = 0;
  int y, mo, d, h = 0, mi = 0, se = 0;
  if (!Digits(s, &pos, 4, &y) || pos >= s.size() || s[pos++] != '-' || !Digits(s, &pos, 2, &mo) || pos >= s.size() ||
      s[pos++] != '-' || !Digits(s, &pos, 2, &d))
    return false;
  // The time part is optional. It starts with ' ' or 'T', and its seconds are optional too.
  if (pos < s.size()) {
    // &++pos steps over the separator before reading the hour.
    if ((s[pos] != ' ' && s[pos] != 'T') || !Digits(s, &++pos, 2, &h) || pos >= s.size() || s[pos++] != ':' ||
        !Digits(s, &pos, 2, &mi))
      return false;
    if (pos < s.size() && (s[pos++] != ':' || !Digits(s, &pos, 2, &se))) return false;
    if (pos != s.size()) return false;
  }
  // Only upper bounds are checked, because Digits never yields a negative value.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return false;
  int64_t days = DaysFromCivil(y, (unsigned)mo, (unsigned)d);
  int64_t y2;
  unsigned m2, d2;
  CivilFromDays(days, &y2, &m2, &d2);
  // An overflowing day such as the 30th of February normalises into the next month, so the month
  // read back differs.
  if ((int)m2 != mo) return false;  // 2023-02-30 and the like
  *usec = ((days * kSecondsPerDay) + h * 3600 + mi * 60 + se) * kUsecPerSecond;
  return true;
}

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
  return s;
}

bool TextToNumber(const std::string& s, double* d) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  const char* first = s.data() + b;
  const char* last = s.data() + e + 1;
  // from_chars rejects a leading '+', so one is skipped; "++1" still fails.
  if (*first == '+') first++;
  auto r = std::from_chars(first, last, *d);
  // The whole trimmed span must be consumed, so "12abc" fails, and so does an out-of-range value.
  return r.ec == std::errc() && r.ptr == last;
}

}  // namespace xrq::formula
