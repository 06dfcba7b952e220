// Argument reading and the failure helpers every command uses.
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <iostream>

#include "notesapi/osmisc.h"
#include "tools/admin.h"

namespace admin {

std::string StatusText(STATUS status) {
  char buf[256];
  OSLoadString(NULLHANDLE, status, buf, sizeof buf);
  return buf;
}

void Check(STATUS status, const std::string& what) {
  if (status != NOERROR) throw Failure(what + ": " + StatusText(status));
}

// end_ marks the first "--"; Flag and Option look only before it, so in "-- --json" the "--json"
// stays positional.
Args::Args(std::vector<std::string> words) : words_(std::move(words)) {
  end_ = words_.size();
  for (size_t i = 0; i < words_.size(); i++) {
    if (words_[i] == "--") {
      end_ = i;
      break;
    }
  }
}

// Removes every occurrence before end_ and decrements end_ each time, so end_ still points at
// "--"; a repeated flag is not an error.
bool Args::Flag(const std::string& name) {
  bool found = false;
  for (size_t i = 0; i < end_;) {
    if (words_[i] == name) {
      words_.erase(words_.begin() + (long)i);
      end_--;
      found = true;
    } else {
      i++;
    }
  }
  return found;
}

// Every occurrence is removed and the last value wins, e.g. "--a 1 --a=2" gives "2"; "--a" as the
// last word before "--" throws UsageError.
std::optional<std::string> Args::Option(const std::string& name) {
  std::optional<std::string> value;
  for (size_t i = 0; i < end_;) {
    if (words_[i] == name) {
      if (i + 1 >= end_) throw UsageError(name + " needs a value");
      value = words_[i + 1];
      words_.erase(words_.begin() + (long)i, words_.begin() + (long)i + 2);
      end_ -= 2;
    } else if (words_[i].rfind(name + "=", 0) == 0) {
      value = words_[i].substr(name.size() + 1);
      words_.erase(words_.begin() + (long)i);
      end_--;
    } else {
      i++;
    }
  }
  return value;
}

// Call after every Flag and Option, since any option-like word still before end_ is rejected;
// words after "--" pass unchecked and the "--" itself is skipped.
std::vector<std::string> Args::Positionals(size_t min, size_t max) {
  std::vector<std::string> out;
  for (size_t i = 0; i < words_.size(); i++) {
    if (i == end_) continue;  // the "--" itself
    // "-5" is a value, not an option.
    const std::string& w = words_[i];
    if (i < end_ && w.size() > 1 && w[0] == '-' && !isdigit((unsigned char)w[1])) {
      throw UsageError("unknown option " + w);
    }
    out.push_back(words_[i]);
  }
  if (out.size() < min) throw UsageError("missing argument");
  // out[max] is the first surplus word: with max 1 and words "a b" the message is "unexpected
  // argument b".
  if (out.size() > max) throw UsageError("unexpected argument " + out[max]);
  return out;
}

std::string ReadPasswordFromStdin() {
  std::string line;
  if (!std::getline(std::cin, line)) throw Failure("no password on standard input");
  // Drops a trailing carriage return so a line ending in CRLF adds no extra byte to the password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

NOTEID ParseNoteId(const std::string& text) {
  errno = 0;
  char* end = nullptr;
  // The prefix needs at least one digit after it; "0x" alone is parsed as decimal, stops at 'x'
  // and fails the end check.
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  unsigned long long v = strtoull(text.c_str(), &end, hex ? 16 : 10);
  // Rejects empty text, a leading minus (which strtoull would otherwise wrap to a large value),
  // trailing characters, overflow, zero and anything above MAXDWORD.
  if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0 || v == 0 || v > MAXDWORD) {
    throw UsageError("not a note id: " + text);
  }
  return (NOTEID)v;
}

}  // namespace admin
