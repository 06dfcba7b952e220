/*
 * Implements the built-in @functions as plain functions from already evaluated argument Values and
 * a CallContext to a result Value, and lists them in kTable with their minimum and maximum
 * argument counts. FindFunction searches that table ignoring case. Most functions take list values
 * and work element by element. Wrong argument types come back as error Values built by WrongType
 * rather than as exceptions. Lengths and cuts by count work on UTF-8 characters, while case
 * changes touch only ASCII letters. Entries whose fn is nullptr are left to the evaluator.
 */
#include "platform/formula/functions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/formula/evaluate.h"
#include "platform/formula/names.h"
#include "util/fwtext.h"

namespace xrq::formula {
namespace {

using Args = std::vector<Value>;

// Time values are counted in microseconds; a day is 86400 seconds.
constexpr int64_t kUsecPerSecond = 1000000;
constexpr int64_t kUsecPerDay = 86400 * kUsecPerSecond;

Value WrongType(const char* fn) { return Value::Error(std::string("wrong type of argument to ") + fn); }

// --- UTF-8 aware lengths: counts and cuts at character boundaries. ---

size_t CharCount(const std::string& s) {
  size_t n = 0;
  // Every byte that is not a UTF-8 continuation byte (10xxxxxx) starts a character, so "é" (two
  // bytes) counts as 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Byte offset of the character numbered n (0-based); s.size() past the end.
size_t ByteOffset(const std::string& s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); i++) {
    // Only bytes that start a character are counted. For example, in "aéb" (bytes a, C3, A9, b),
    // n=2 returns byte 3.
    if (((unsigned char)s[i] & 0xC0) != 0x80) {
      if (seen == n) return i;
      seen++;
    }
  }
  return s.size();
}

// Only ASCII letters change. Bytes at or above 0x80 are left as they are, so UTF-8 sequences stay
// intact and non-ASCII letters keep their case.
std::string AsciiMap(std::string s, bool upper) {
  for (char& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') c = (char)(c + 32);
  }
  return s;
}

// Applies f to every element of a text argument.
template <typename F>
Value MapText(const Value& v, const char* fn, F f) {
  if (v.type() != Value::kText) return WrongType(fn);
  std::vector<std::string> out;
  for (const std::string& s : v.texts()) out.push_back(f(s));
  return Value::TextList(std::move(out));
}

// True when f holds for some pair of elements of a and b (both text).
template <typename F>
Value AnyPair(const Args& a, const char* fn, F f) {
  // Every element of a[0] is tried against every element of a[1]; if either list is empty, the
  // result is false.
  if (a[0].type() != Value::kText || a[1].type() != Value::kText) return WrongType(fn);
  for (const std::string& x : a[0].texts())
    for (const std::string& y : a[1].texts())
      if (f(x, y)) return Value::Bool(true);
  return Value::Bool(false);
}

// @Left, @Right, @LeftBack, @RightBack: by a count of characters or around
// a text. fromEnd counts from the end; back searches the last occurrence.
Value Cut(const Args& a, const char* fn, bool keepLeft, bool back) {
  const Value& v = a[0];
  if (v.type() != Value::kText) return WrongType(fn);
  std::vector<std::string> out;
  // A count of 0 or below becomes 0, and the count is capped at 1e9 before the cast to size_t.
  if (a[1].type() == Value::kNumber) {
    double d = a[1].numbers()[0];
    size_t n = d <= 0 ? 0 : (size_t)std::min(d, 1e9);
    for (const std::string& s : v.texts()) {
      size_t len = CharCount(s);
      // @Left n: first n; @Right n: last n; @LeftBack n: all but the last
      // n; @RightBack n: all but the first n.
      size_t keep = back ? (n >= len ? 0 : len - n) : std::min(n, len);
      out.push_back(keepLeft ? s.substr(0, ByteOffset(s, keep)) : s.substr(ByteOffset(s, len - keep)));
    }
  } else if (a[1].type() == Value::kText) {
    // Only the first element of the second argument is used as the text to search for.
    const std::string& sub = a[1].texts()[0];
    for (const std::string& s : v.texts()) {
      // The search works on bytes. An empty or missing search text yields "". For example, "a,b,c"
      // around "," gives "a" for @Left, "a,b" for @LeftBack, "b,c" for @Right and "c" for
      // @RightBack.
      size_t at = sub.empty() ? std::string::npos : back ? s.rfind(sub) : s.find(sub);
      if (at == std::string::npos)
        out.push_back("");
      else
        out.push_back(keepLeft ? s.substr(0, at) : s.substr(at + sub.size()));
    }
  } else {
    return WrongType(fn);
  }
  return Value::TextList(std::move(out));
}

// Spaces and tabs are dropped at both ends and each run inside becomes one space; for example, "
// a \t b  " becomes "a b". A space is pushed only when another character follows, which is what
// drops the trailing run.
std::string TrimOne(const std::string& s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

Value FnTrue(const Args&, const CallContext&) { return Value::Bool(true); }
Value FnFalse(const Args&, const CallContext&) { return Value::Bool(false); }
Value FnFailure(const Args& a, const CallContext&) { return a[0]; }
Value FnError(const Args&, const CallContext&) { return Value::Error("@Error"); }
Value FnNow(const Args&, const CallContext& c) { return Value::Time(c.now); }
Value FnToday(const Args&, const CallContext& c) {
  // C++ division truncates toward zero, so 1 is subtracted for negative remainders to round times
  // before 1970 down to the start of their UTC day. For example, now = -1 gives day -1.
  int64_t day = c.now / kUsecPerDay - (c.now % kUsecPerDay < 0);
  return Value::Time(day * kUsecPerDay);
}
Value FnCreated(const Args&, const CallContext& c) { return Value::Time(c.items->Created()); }
Value FnModified(const Args&, const CallContext& c) { return Value::Time(c.items->Modified()); }
Value FnUnid(const Args&, const CallContext& c) { return Value::Text(c.items->UniversalId()); }
Value FnNoteId(const Args&, const CallContext& c) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s = "NT";
  // Eight uppercase hex digits are written, most significant first; for example, NoteId 0x1F2
  // gives "NT000001F2".
  for (int shift = 28; shift >= 0; shift -= 4) s.push_back(kHex[(c.items->NoteId() >> shift) & 0xF]);
  return Value::Text(s);
}
Value FnNewLine(const Args&, const CallContext&) { return Value::Text("\n"); }

Value FnText(const Args& a, const CallContext&) { return Value::TextList(a[0].AsTexts()); }

Value FnTextToNumber(const Args& a, const CallContext&) {
  // Numbers pass through unchanged. A single text that fails to convert makes the whole result an
  // error naming that text.
  if (a[0].type() == Value::kNumber) return a[0];
  if (a[0].type() != Value::kText) return WrongType("@TextToNumber");
  std::vector<double> out;
  for (const std::string& s : a[0].texts()) {
    double d;
    if (!TextToNumber(s, &d)) return Value::Error("not a number: " + s);
    out.push_back(d);
  }
  return Value::NumberList(out);
}

Value FnLowerCase(const Args& a, const CallContext&) {
  return MapText(a[0], "@LowerCase", [](const std::string& s) { return AsciiMap(s, false); });
}
Value FnUpperCase(const Args& a, const CallContext&) {
  return MapText(a[0], "@UpperCase", [](const std::string& s) { return AsciiMap(s, true); });
}
Value FnProperCase(const Args& a, const CallContext&) {
  return MapText(a[0], "@ProperCase", [](const std::string& s) {
    std::string out = AsciiMap(s, false);
    bool start = true;
    for (char& c : out) {
      if (start && c >= 'a' && c <= 'z') c = (char)(c - 32);
      // The text is lowercased first, and then a letter is raised at the start and after each
      // space, tab or hyphen. For example, "jean-PAUL smith" becomes "Jean-Paul Smith", while
      // "o'neil" becomes "O'neil".
      start = c == ' ' || c == '\t' || c == '-';
    }
    return out;
  });
}

Value FnTrim(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kText) return WrongType("@Trim");
  std::vector<std::string> out;
  for (const std::string& s : a[0].texts()) {
    std::string t = TrimOne(s);
    // Elements that trim to nothing are dropped from lists. A one-element input keeps its result
    // even when empty, so the result is one empty text rather than an empty list.
    if (!t.empty() || a[0].size() == 1) out.push_back(t);
  }
  return Value::TextList(std::move(out));
}

Value FnLeft(const Args& a, const CallContext&) { return Cut(a, "@Left", true, false); }
Value FnRight(const Args& a, const CallContext&) { return Cut(a, "@Right", false, false); }
Value FnLeftBack(const Args& a, const CallContext&) { return Cut(a, "@LeftBack", true, true); }
Value FnRightBack(const Args& a, const CallContext&) { return Cut(a, "@RightBack", false, true); }

Value FnLength(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kText) return WrongType("@Length");
  std::vector<double> out;
  // This counts characters, not bytes.
  for (const std::string& s : a[0].texts()) out.push_back((double)CharCount(s));
  return Value::NumberList(out);
}

Value FnContains(const Args& a, const CallContext&) {
  return AnyPair(a, "@Contains",
                 [](const std::string& s, const std::string& t) { return s.find(t) != std::string::npos; });
}
Value FnBegins(const Args& a, const CallContext&) {
  return AnyPair(a, "@Begins",
                 [](const std::string& s, const std::string& t) { return s.compare(0, t.size(), t) == 0; });
}
Value FnEnds(const Args& a, const CallContext&) {
  return AnyPair(a, "@Ends", [](const std::string& s, const std::string& t) {
    // The size check keeps s.size() - t.size() from wrapping below zero.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
  });
}

// A value that reports empty counts as 0 elements; otherwise its list size is returned.
Value FnElements(const Args& a, const CallContext&) { return Value::Number(a[0].empty() ? 0 : (double)a[0].size()); }

bool Holds(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

Value FnIsMember(const Args& a, const CallContext&) {
  // Both sides are compared in their text form, exactly and with case. Every element of a[0] must
  // be present, so an empty a[0] gives true.
  std::vector<std::string> list = a[1].AsTexts();
  for (const std::string& s : a[0].AsTexts())
    if (!Holds(list, s)) return Value::Bool(false);
  return Value::Bool(true);
}
Value FnIsNotMember(const Args& a, const CallContext&) {
  // This is true only when no element of a[0] appears in the list; an empty a[0] also gives true.
  std::vector<std::string> list = a[1].AsTexts();
  for (const std::string& s : a[0].AsTexts())
    if (Holds(list, s)) return Value::Bool(false);
  return Value::Bool(true);
}
Value FnMember(const Args& a, const CallContext&) {
  std::vector<std::string> list = a[1].AsTexts();
  // Only the first element of a[0] is looked up. The result is its 1-based position at the first
  // match, or 0 when absent.
  auto it = std::find(list.begin(), list.end(), a[0].AsTexts()[0]);
  return Value::Number(it == list.end() ? 0 : (double)(it - list.begin() + 1));
}

Value FnImplode(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kText || (a.size() > 1 && a[1].type() != Value::kText)) return WrongType("@Implode");
  // The separator defaults to one space; only the first element of a separator list is used.
  return Value::Text(a[0].Join(a.size() > 1 ? a[1].texts()[0] : " "));
}

Value FnExplode(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kText || (a.size() > 1 && a[1].type() != Value::kText)) return WrongType("@Explode");
  // Each character of seps is a separator by itself, not a string to match; the default is space,
  // comma and semicolon. For example, "a,,b" gives "a","b", or "a","","b" when keepEmpty is set.
  // An empty input with keepEmpty gives one "".
  std::string seps = a.size() > 1 ? a[1].texts()[0] : " ,;";
  bool keepEmpty = a.size() > 2 && a[2].IsTrue();
  std::vector<std::string> out;
  for (const std::string& s : a[0].texts()) {
    std::string cur;
    for (char c : s) {
      if (seps.find(c) != std::string::npos) {
        if (keepEmpty || !cur.empty()) out.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    if (keepEmpty || !cur.empty()) out.push_back(cur);
  }
  return Value::TextList(std::move(out));
}

Value FnReplaceSubstring(const Args& a, const CallContext&) {
  for (const Value& v : a)
    if (v.type() != Value::kText) return WrongType("@ReplaceSubstring");
  const std::vector<std::string>& from = a[1].texts();
  const std::vector<std::string>& to = a[2].texts();
  std::vector<std::string> out;
  size_t total = 0;
  for (std::string s : a[0].texts()) {
    // The pairs are applied in order, each to the result of the earlier ones. When to is shorter
    // than from, its last element is reused; for example, from ["a","b"] and to ["x"] turn both
    // into "x". Empty search texts are skipped.
    for (size_t i = 0; i < from.size(); i++) {
      if (from[i].empty()) continue;
      const std::string& rep = to[std::min(i, to.size() - 1)];
      std::string r;
      size_t pos = 0, at;
      while ((at = s.find(from[i], pos)) != std::string::npos) {
        r.append(s, pos, at - pos).append(rep);
        pos = at + from[i].size();
        // The size is checked after each replacement, and in total below, so growing replacements
        // stop at kMaxValueBytes instead of building huge strings.
        if (r.size() > kMaxValueBytes) return Value::Error("value too large");
      }
      s = r.append(s, pos);
    }
    total += s.size();
    if (total > kMaxValueBytes) return Value::Error("value too large");
    out.push_back(std::move(s));
  }
  return Value::TextList(std::move(out));
}

Value FnReplace(const Args& a, const CallContext&) {
  std::vector<std::string> from = a[1].AsTexts(), to = a[2].AsTexts();
  std::vector<std::string> out;
  // Whole elements are matched, not substrings. An element equal to from[i] (first match) becomes
  // to[i], or "" when to has no i-th entry; other elements are kept.
  for (const std::string& s : a[0].AsTexts()) {
    auto it = std::find(from.begin(), from.end(), s);
    if (it == from.end()) {
      out.push_back(s);
      continue;
    }
    size_t i = (size_t)(it - from.begin());
    out.push_back(i < to.size() ? to[i] : "");
  }
  return Value::TextList(std::move(out));
}

Value FnSubset(const Args& a, const CallContext&) {
  if (a[1].type() != Value::kNumber) return WrongType("@Subset");
  double d = a[1].numbers()[0];
  if (d == 0) return Value::Error("@Subset: a count of 0");
  // A positive count takes elements from the start, a negative one from the end, capped at the
  // list size. For example, [a,b,c,d] with -2 gives from 2, n 2, which is c,d; with 10 it gives
  // all four.
  size_t n = std::min((size_t)std::fabs(d), a[0].size());
  size_t from = d > 0 ? 0 : a[0].size() - n;
  // The list type is kept; any type other than number or time is treated as text.
  switch (a[0].type()) {
    case Value::kNumber:
      return Value::NumberList({a[0].numbers().begin() + from, a[0].numbers().begin() + from + n});
    case Value::kTime:
      return Value::TimeList({a[0].times().begin() + from, a[0].times().begin() + from + n});
    default:
      return Value::TextList({a[0].texts().begin() + from, a[0].texts().begin() + from + n});
  }
}

template <typename T>
std::vector<T> UniqueOf(const std::vector<T>& in) {
  std::vector<T> out;
  for (const T& x : in)
    if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  return out;
}

Value FnUnique(const Args& a, const CallContext&) {
  switch (a[0].type()) {
    case Value::kNumber:
      return Value::NumberList(UniqueOf(a[0].numbers()));
    case Value::kTime:
      return Value::TimeList(UniqueOf(a[0].times()));
    default:
      return Value::TextList(UniqueOf(a[0].texts()));
  }
}

Value FnSort(const Args& a, const CallContext&) {
  Value v = a[0];
  switch (v.type()) {
    case Value::kNumber: {
      std::vector<double> n = v.numbers();
      std::sort(n.begin(), n.end());
      return Value::NumberList(n);
    }
    case Value::kTime: {
      std::vector<int64_t> t = v.times();
      std::sort(t.begin(), t.end());
      return Value::TimeList(t);
    }
    default: {
      std::vector<std::string> t = v.texts();
      // Texts sort by byte value, so the sort is case-sensitive and "Z" comes before "a".
      std::sort(t.begin(), t.end());
      return Value::TextList(t);
    }
  }
}

Value FnIsText(const Args& a, const CallContext&) { return Value::Bool(a[0].type() == Value::kText); }
Value FnIsNumber(const Args& a, const CallContext&) { return Value::Bool(a[0].type() == Value::kNumber); }
Value FnIsTime(const Args& a, const CallContext&) { return Value::Bool(a[0].type() == Value::kTime); }

Value FnName(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kText || a[1].type() != Value::kText) return WrongType("@Name");
  const std::string& kw = a[0].texts()[0];
  std::string (*f)(const std::string&);
  // The keyword is matched ignoring case and picks one names.h function, which is then applied to
  // each element of a[1].
  if (fw_casecmp(kw.c_str(), "CN") == 0)
    f = NameCommon;
  else if (fw_casecmp(kw.c_str(), "Abbreviate") == 0)
    f = NameAbbreviate;
  else if (fw_casecmp(kw.c_str(), "Canonicalize") == 0)
    f = NameCanonicalize;
  else if (fw_casecmp(kw.c_str(), "O") == 0)
    f = NameOrganization;
  else
    return Value::Error("@Name: unknown keyword [" + kw + "]");
  return MapText(a[1], "@Name", f);
}

Value MakeAction(const char* kind, const Args& a) {
  // The first part is the kind, followed by one part per argument with that argument's elements
  // joined by ";". For example, the arguments "a" and "b":"c" give ["Command","a","b;c"].
  std::vector<std::string> parts{kind};
  for (const Value& v : a) parts.push_back(v.Join(";"));
  return Value::Action(std::move(parts));
}
Value FnCommand(const Args& a, const CallContext&) { return MakeAction("Command", a); }
Value FnDbCommand(const Args& a, const CallContext&) { return MakeAction("DbCommand", a); }
// Only the first argument is kept.
Value FnUrlOpen(const Args& a, const CallContext&) { return MakeAction("URLOpen", {a[0]}); }

// --- numbers ---

template <typename F>
Value MapNumber(const Value& v, const char* fn, F f) {
  if (v.type() != Value::kNumber) return WrongType(fn);
  std::vector<double> out;
  for (double d : v.numbers()) out.push_back(f(d));
  return Value::NumberList(out);
}

Value FnAbs(const Args& a, const CallContext&) {
  return MapNumber(a[0], "@Abs", [](double d) { return std::fabs(d); });
}
Value FnInteger(const Args& a, const CallContext&) {
  // This truncates toward zero, so -2.7 gives -2. @Round uses std::round, which rounds halves away
  // from zero (2.5 gives 3, -2.5 gives -3).
  return MapNumber(a[0], "@Integer", [](double d) { return std::trunc(d); });
}
Value FnRound(const Args& a, const CallContext&) {
  return MapNumber(a[0], "@Round", [](double d) { return std::round(d); });
}

Value FnSum(const Args& a, const CallContext&) {
  double sum = 0;
  // All arguments and all their elements are added into one number.
  for (const Value& v : a) {
    if (v.type() != Value::kNumber) return WrongType("@Sum");
    for (double d : v.numbers()) sum += d;
  }
  return Value::Number(sum);
}

Value Extreme(const Args& a, const char* fn, bool max) {
  for (const Value& v : a)
    if (v.type() != Value::kNumber) return WrongType(fn);
  auto pick = [max](double x, double y) { return max ? std::max(x, y) : std::min(x, y); };
  // One argument gives the extreme of its own list. Two arguments are compared element by element,
  // reusing the last element of the shorter list; for example, @Max of [1,5,3] and [4] gives
  // [4,5,4].
  if (a.size() == 1) {
    double r = a[0].numbers()[0];
    for (double d : a[0].numbers()) r = pick(r, d);
    return Value::Number(r);
  }
  const std::vector<double>& x = a[0].numbers();
  const std::vector<double>& y = a[1].numbers();
  std::vector<double> out;
  for (size_t i = 0; i < std::max(x.size(), y.size()); i++)
    out.push_back(pick(x[std::min(i, x.size() - 1)], y[std::min(i, y.size() - 1)]));
  return Value::NumberList(out);
}
Value FnMax(const Args& a, const CallContext&) { return Extreme(a, "@Max", true); }
Value FnMin(const Args& a, const CallContext&) { return Extreme(a, "@Min", false); }

// --- times ---

// The fields of a time: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second.
Value TimePart(const Args& a, const char* fn, int part) {
  if (a[0].type() != Value::kTime) return WrongType(fn);
  std::vector<double> out;
  for (int64_t t : a[0].times()) {
    CivilTime c = SplitTime(t);
    // The part index picks from this array in the order given above.
    const int64_t fields[] = {c.year, c.month, c.day, c.hour, c.minute, c.second};
    out.push_back((double)fields[part]);
  }
  return Value::NumberList(out);
}
Value FnYear(const Args& a, const CallContext&) { return TimePart(a, "@Year", 0); }
Value FnMonth(const Args& a, const CallContext&) { return TimePart(a, "@Month", 1); }
Value FnDay(const Args& a, const CallContext&) { return TimePart(a, "@Day", 2); }
Value FnHour(const Args& a, const CallContext&) { return TimePart(a, "@Hour", 3); }
Value FnMinute(const Args& a, const CallContext&) { return TimePart(a, "@Minute", 4); }
Value FnSecond(const Args& a, const CallContext&) { return TimePart(a, "@Second", 5); }

Value FnDate(const Args& a, const CallContext&) {
  if (a.size() != 3 && a.size() != 6) return Value::Error("@Date takes 3 or 6 numbers");
  int v[6] = {0, 0, 0, 0, 0, 0};
  // Only the first element of each argument is used. Missing time fields stay 0, and each value
  // must lie in 0..9999 before it is truncated to int.
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].type() != Value::kNumber) return WrongType("@Date");
    double d = a[i].numbers()[0];
    if (d < 0 || d > 9999) return Value::Error("@Date: value out of range");
    v[i] = (int)d;
  }
  char buf[64];
  // The fields are formatted as "YYYY-MM-DD hh:mm:ss" and parsed back, so TextToTime decides
  // whether they form a real date.
  fw_format(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", v[0], v[1], v[2], v[3], v[4], v[5]);
  int64_t t;
  if (!TextToTime(buf, &t)) return Value::Error("@Date: no such date");
  return Value::Time(t);
}

Value FnChar(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kNumber) return WrongType("@Char");
  double d = a[0].numbers()[0];
  // Code points 1 through 0x10FFFF are accepted and written as 1 to 4 UTF-8 bytes; for example,
  // 0xE9 gives C3 A9.
  if (d < 1 || d > 0x10FFFF) return Value::Error("@Char: out of range");
  uint32_t c = (uint32_t)d;
  std::string s;
  if (c < 0x80) {
    s.push_back((char)c);
  } else if (c < 0x800) {
    s.push_back((char)(0xC0 | (c >> 6)));
    s.push_back((char)(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back((char)(0xE0 | (c >> 12)));
    s.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
    s.push_back((char)(0x80 | (c & 0x3F)));
  } else {
    s.push_back((char)(0xF0 | (c >> 18)));
    s.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
    s.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
    s.push_back((char)(0x80 | (c & 0x3F)));
  }
  return Value::Text(s);
}

Value FnWord(const Args& a, const CallContext&) {
  if (a[0].type() != Value::kText || a[1].type() != Value::kText || a[2].type() != Value::kNumber)
    return WrongType("@Word");
  const std::string& sep = a[1].texts()[0];
  double n = a[2].numbers()[0];
  std::vector<std::string> out;
  for (const std::string& s : a[0].texts()) {
    // Each text is split on the whole separator string; adjacent separators make empty words, and
    // an empty separator leaves the whole text as word 1.
    std::vector<std::string> words;
    size_t pos = 0;
    for (;;) {
      size_t at = sep.empty() ? std::string::npos : s.find(sep, pos);
      words.push_back(s.substr(pos, at - pos));
      if (at == std::string::npos) break;
      pos = at + sep.size();
    }
    // n is 1-based and its fraction is dropped; out-of-range n gives "". For example, "a-b-c" with
    // "-" and 2.7 gives "b".
    out.push_back(n >= 1 && n <= (double)words.size() ? words[(size_t)n - 1] : "");
  }
  return Value::TextList(std::move(out));
}

// Looked up ignoring case; the spelling here is what decompiled text shows.
const FunctionInfo kTable[] = {
    {"@Abs", 1, 1, FnAbs},
    {"@All", 0, 0, FnTrue},
    {"@Begins", 2, 2, FnBegins},
    {"@Char", 1, 1, FnChar},
    {"@Command", 1, kAnyCount, FnCommand},
    {"@Contains", 2, 2, FnContains},
    {"@Created", 0, 0, FnCreated},
    {"@Date", 3, 6, FnDate},
    {"@DbCommand", 1, kAnyCount, FnDbCommand},
    {"@Day", 1, 1, FnDay},
    {"@Do", 1, kAnyCount, nullptr},
    {"@DocumentUniqueID", 0, 0, FnUnid},
    {"@Elements", 1, 1, FnElements},
    {"@Ends", 2, 2, FnEnds},
    {"@Error", 0, 0, FnError},
    {"@Explode", 1, 3, FnExplode},
    {"@Failure", 1, 1, FnFailure},
    {"@False", 0, 0, FnFalse},
    {"@Hour", 1, 1, FnHour},
    {"@If", 3, kAnyCount, nullptr},
    {"@Implode", 1, 2, FnImplode},
    {"@Integer", 1, 1, FnInteger},
    {"@IsAvailable", 1, 1, nullptr},
    {"@IsError", 1, 1, nullptr},
    {"@IsMember", 2, 2, FnIsMember},
    {"@IsNotMember", 2, 2, FnIsNotMember},
    {"@IsNumber", 1, 1, FnIsNumber},
    {"@IsText", 1, 1, FnIsText},
    {"@IsTime", 1, 1, FnIsTime},
    {"@IsUnavailable", 1, 1, nullptr},
    {"@Left", 2, 2, FnLeft},
    {"@LeftBack", 2, 2, FnLeftBack},
    {"@Length", 1, 1, FnLength},
    {"@LowerCase", 1, 1, FnLowerCase},
    {"@Max", 1, 2, FnMax},
    {"@Member", 2, 2, FnMember},
    {"@Min", 1, 2, FnMin},
    {"@Minute", 1, 1, FnMinute},
    {"@Modified", 0, 0, FnModified},
    {"@Month", 1, 1, FnMonth},
    {"@Name", 2, 2, FnName},
    {"@NewLine", 0, 0, FnNewLine},
    {"@No", 0, 0, FnFalse},
    {"@NoteID", 0, 0, FnNoteId},
    {"@Now", 0, 0, FnNow},
    {"@ProperCase", 1, 1, FnProperCase},
    {"@Replace", 3, 3, FnReplace},
    {"@ReplaceSubstring", 3, 3, FnReplaceSubstring},
    {"@Right", 2, 2, FnRight},
    {"@RightBack", 2, 2, FnRightBack},
    {"@Round", 1, 1, FnRound},
    {"@Second", 1, 1, FnSecond},
    {"@Set", 2, 2, nullptr},
    {"@Sort", 1, 1, FnSort},
    {"@Subset", 2, 2, FnSubset},
    {"@Success", 0, 0, FnTrue},
    {"@Sum", 1, kAnyCount, FnSum},
    {"@Text", 1, 2, FnText},
    {"@TextToNumber", 1, 1, FnTextToNumber},
    {"@Today", 0, 0, FnToday},
    {"@Trim", 1, 1, FnTrim},
    {"@True", 0, 0, FnTrue},
    {"@Unique", 1, 1, FnUnique},
    {"@UpperCase", 1, 1, FnUpperCase},
    {"@URLOpen", 1, 2, FnUrlOpen},
    {"@Word", 3, 3, FnWord},
    {"@Year", 1, 1, FnYear},
    {"@Yes", 0, 0, FnTrue},
};

}  // namespace

const FunctionInfo* FindFunction(std::string_view name) {
  // Names longer than any entry are rejected before copying. The copy into a std::string gives
  // fw_casecmp the NUL-terminated text that a string_view does not guarantee.
  if (name.size() > 64) return nullptr;
  std::string n(name);
  for (const FunctionInfo& f : kTable)
    if (fw_casecmp(f.name, n.c_str()) == 0) return &f;
  return nullptr;
}

}  // namespace xrq::formula
