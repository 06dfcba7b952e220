// A compound-text context: the rich text being built for one item (or for
// a free-standing buffer), its paragraph styles and whether a paragraph is
// open.
#ifndef XRQ_PLATFORM_RICHTEXT_COMPOUND_CONTEXT_H
#define XRQ_PLATFORM_RICHTEXT_COMPOUND_CONTEXT_H

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "notesapi/compoundtext.h"
#include "platform/handles.h"
#include "platform/richtext/record_buffer.h"

namespace xrq {

class Utf8Converter;

class CompoundContext : public HandleObject {
 public:
  // note NULLHANDLE: free-standing.
  CompoundContext(NOTEHANDLE note, std::string itemName);

  // Every public call holds this for its whole length.
  std::mutex& mutex() { return mu_; }
  // Set once the context has been closed, while its handle is going away.
  bool closed() const { return closed_; }

  STATUS DefineStyle(const char* name, const COMPOUNDSTYLE& style, DWORD* retId);
  STATUS AddText(DWORD styleId, FONTID font, const char* text, DWORD length, const char* lineDelim, DWORD flags,
                 HANDLE charsetTable);
  // On a note: writes the items. Free-standing: the finished value.
  STATUS CloseToNote();
  STATUS CloseToMemory(HANDLE* retBuffer, DWORD* retLength);
  bool freeStanding() const { return note_ == NULLHANDLE; }

 private:
  struct Style {
    std::string name;
    COMPOUNDSTYLE style;
    bool written = false;  // its CDPABDEFINITION is in the buffer
  };
  // Where a call stood when it began, to undo it when it fails.
  struct Saved {
    RecordBuffer::Mark mark;
    bool paragraphOpen;
    bool paragraphHasText;
    bool skipLf;
    std::vector<bool> written;
  };
  class Sink;
  friend class Sink;

  Saved Save() const;
  void Restore(const Saved& s);
  STATUS ResolveStyle(DWORD styleId, WORD* retPabId);
  STATUS ReadFile(const char* path, Sink* sink);
  void OpenParagraph(WORD pabId);
  void AppendText(FONTID font, const char* text, size_t length);

  std::mutex mu_;
  bool closed_ = false;
  NOTEHANDLE note_;
  std::string itemName_;
  RecordBuffer buffer_;
  std::vector<Style> styles_;  // id = index + 1
  DWORD defaultStyle_ = 0;
  bool paragraphOpen_ = false;
  bool paragraphHasText_ = false;
  // The last text ended in "\r": a "\n" first in the next text is part of
  // that line end, even when the two arrive in different pieces or calls.
  bool skipLf_ = false;
};

}  // namespace xrq

#endif
