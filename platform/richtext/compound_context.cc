/*
 * Builds one rich-text value, either for an item of a note or as a free-standing buffer, from text
 * given in memory or read from a file. AddText snapshots the state with Save, resolves a style id
 * to a paragraph id and feeds the input through a Sink, which splits lines, converts to UTF-8 and
 * cuts text into CDTEXT records. OpenParagraph writes a style's CDPABDEFINITION once, then a
 * CDPARAGRAPH and CDPABREFERENCE, and AppendText adds the CDTEXT records to buffer_. A failed call
 * rolls buffer_ and the paragraph flags back with Restore. CloseToNote appends each segment as an
 * item, while CloseToMemory hands the records over as one block behind a new handle.
 */
#include "platform/richtext/compound_context.h"

#include <errno.h>

#include <cstring>

#include "notesapi/nsfnote.h"
#include "notesapi/status.h"
#include "platform/charset/charset.h"
#include "platform/charset/utf8.h"
#include "util/fwtext.h"

namespace xrq {
namespace {

// DefineStyle returns ERR_TOO_MANY once this many styles exist, which keeps every id well inside
// the WORD that ResolveStyle casts it to.
constexpr size_t kMaxStyles = 4096;
// Files are read in pieces of 1 << 20 = 1048576 bytes; Sink::Put carries a "\r\n" that is split
// across two pieces through skipLf_.
constexpr size_t kReadChunk = 1 << 20;

// The line delimiters a caller may name; every one of them stands for the
// three usual line ends, which is what text files written on any system
// may hold.
bool KnownLineDelimiter(const char* d) {
  // Null or empty selects the default. The value is only checked here: Sink::Put splits on "\r\n",
  // "\n" and "\r" whichever of these is named.
  return d == nullptr || d[0] == '\0' || std::strcmp(d, "\r\n") == 0 || std::strcmp(d, "\n") == 0 ||
         std::strcmp(d, "\r") == 0;
}

// Lets unique_ptr close the file on every return path of ReadFile.
struct FileCloser {
  void operator()(FILE* f) const { fclose(f); }
};

}  // namespace

// Turns raw input, arriving in pieces of any size, into records: splits it
// into lines (when lines are kept), converts it to UTF-8 and cuts the text
// of a paragraph into CDTEXT records of bounded size.
class CompoundContext::Sink {
 public:
  // conv may be null, and the bytes are then appended as given. The Sink lives for one AddText
  // call only and writes through ctx's private members.
  Sink(CompoundContext* ctx, WORD pabId, FONTID font, bool preserveLines, Utf8Converter* conv)
      : ctx_(ctx), pabId_(pabId), font_(font), preserveLines_(preserveLines), conv_(conv) {}

  void Put(const char* p, size_t n) {
    // Without preserveLines the line-end bytes stay in the text of one paragraph; clearing skipLf_
    // stops a "\r" pending from an earlier call from swallowing a "\n" here.
    if (!preserveLines_) {
      ctx_->skipLf_ = false;
      Text(p, n);
      return;
    }
    size_t i = 0;
    // An empty piece leaves the flag set. Example: "a\r" followed by "\nb" gives one line end, not
    // two.
    if (ctx_->skipLf_ && n > 0) {
      ctx_->skipLf_ = false;
      if (p[0] == '\n') i = 1;
    }
    while (i < n) {
      size_t j = i;
      while (j < n && p[j] != '\r' && p[j] != '\n') j++;
      if (j > i) Text(p + i, j - i);
      if (j == n) break;
      LineEnd();
      if (p[j] == '\r') {
        // A "\r" as the last byte cannot be checked against the next byte yet.
        if (j + 1 == n) {
          ctx_->skipLf_ = true;  // a "\n" opening the next piece belongs to this line end
        } else if (p[j + 1] == '\n') {
          j++;
        }
      }
      // Example "a\r\nb": j=1, "a" is written and the line ended; p[2] is '\n' so j=2 and i=3;
      // then "b" is left pending in run_ until more text or Finish.
      i = j + 1;
    }
  }

  // Called only when the input was read without error. No empty record is forced, so input that
  // ends in a line end adds no extra paragraph.
  void Finish() {
    if (conv_ != nullptr) conv_->Flush(&run_);
    FlushRun(false);
  }

 private:
  void Text(const char* p, size_t n) {
    // Paragraphs open lazily, so empty input writes no records at all.
    if (!ctx_->paragraphOpen_) ctx_->OpenParagraph(pabId_);
    if (conv_ != nullptr) {
      conv_->Feed(p, n, &run_);
    } else {
      run_.append(p, n);
    }
    EmitFullRecords();
  }

  void LineEnd() {
    if (!ctx_->paragraphOpen_) ctx_->OpenParagraph(pabId_);
    if (conv_ != nullptr) conv_->Flush(&run_);
    // An empty line still gets its (empty) CDTEXT, so that every paragraph
    // made here has one.
    FlushRun(!ctx_->paragraphHasText_);
    // The next text or line end opens a new paragraph.
    ctx_->paragraphOpen_ = false;
  }

  // Emit whole records while more text waits than one record holds; the
  // rest may still grow with the next piece of the same line.
  void EmitFullRecords() {
    // With record limit M and a run of 2.5 M bytes, two records are cut and about 0.5 M bytes stay
    // in run_. A run of exactly M stays pending, since the test is strict.
    size_t off = 0;
    while (run_.size() - off > COMPOUNDTEXT_MAX_TEXT_RECORD) {
      size_t k = Utf8CutPoint(run_.data() + off, run_.size() - off, COMPOUNDTEXT_MAX_TEXT_RECORD);
      // A cut point of 0 falls back to a hard cut at the limit, so the loop always advances.
      if (k == 0) k = COMPOUNDTEXT_MAX_TEXT_RECORD;
      ctx_->AppendText(font_, run_.data() + off, k);
      off += k;
    }
    // One erase after the loop, rather than one per record.
    if (off != 0) run_.erase(0, off);
  }

  // Cutting full records first keeps the last record within the limit as well.
  void FlushRun(bool evenIfEmpty) {
    EmitFullRecords();
    if (!run_.empty() || evenIfEmpty) ctx_->AppendText(font_, run_.data(), run_.size());
    run_.clear();
  }

  CompoundContext* ctx_;
  WORD pabId_;
  FONTID font_;
  bool preserveLines_;
  Utf8Converter* conv_;
  std::string run_;  // converted text of the open paragraph not yet in a record
};

// On a note, segments are capped at COMPOUNDTEXT_MAX_SEGMENT, because each one becomes an item;
// free-standing passes 0, which gives a single segment.
CompoundContext::CompoundContext(NOTEHANDLE note, std::string itemName)
    : note_(note), itemName_(std::move(itemName)), buffer_(note == NULLHANDLE ? 0 : COMPOUNDTEXT_MAX_SEGMENT) {}

// A name matching an existing style, ignoring case, returns that style's id and drops the new
// values. Unnamed styles always add an entry. Ids are index + 1, so success never yields 0.
STATUS CompoundContext::DefineStyle(const char* name, const COMPOUNDSTYLE& style, DWORD* retId) {
  bool named = name != nullptr && name[0] != '\0';
  if (named) {
    for (size_t i = 0; i < styles_.size(); i++) {
      if (fw_casecmp(styles_[i].name.c_str(), name) == 0) {
        *retId = (DWORD)(i + 1);
        return NOERROR;
      }
    }
  }
  if (styles_.size() >= kMaxStyles) return ERR_TOO_MANY;
  styles_.push_back(Style{named ? name : "", style, false});
  *retId = (DWORD)styles_.size();
  return NOERROR;
}

// Id 0 is the default style, made from CompoundTextInitStyle values on first use. Restore never
// removes styles, so a default made during a failed call stays.
STATUS CompoundContext::ResolveStyle(DWORD styleId, WORD* retPabId) {
  if (styleId == 0) {
    if (defaultStyle_ == 0) {
      COMPOUNDSTYLE s;
      CompoundTextInitStyle(&s);
      STATUS st = DefineStyle(nullptr, s, &defaultStyle_);
      if (st != NOERROR) return st;
    }
    styleId = defaultStyle_;
  }
  // The id is the index + 1 into styles_ and becomes the PABID written into the records.
  if (styleId > styles_.size()) return ERR_INVALID_ARG;
  *retPabId = (WORD)styleId;
  return NOERROR;
}

// The written flags are saved as well, because rolling back can remove a CDPABDEFINITION that
// OpenParagraph would otherwise treat as present.
CompoundContext::Saved CompoundContext::Save() const {
  Saved s{buffer_.mark(), paragraphOpen_, paragraphHasText_, skipLf_, {}};
  for (const Style& st : styles_) s.written.push_back(st.written);
  return s;
}

void CompoundContext::Restore(const Saved& s) {
  buffer_.Rollback(s.mark);
  paragraphOpen_ = s.paragraphOpen;
  paragraphHasText_ = s.paragraphHasText;
  skipLf_ = s.skipLf;
  // Styles defined after the Save get false, since any definition of theirs lay in the part rolled
  // back.
  for (size_t i = 0; i < styles_.size(); i++) styles_[i].written = i < s.written.size() && s.written[i];
}

// pabId must come from ResolveStyle, so it lies between 1 and styles_.size().
void CompoundContext::OpenParagraph(WORD pabId) {
  Style& st = styles_[pabId - 1];
  if (!st.written) {
    CDPABDEFINITION def;
    std::memset(&def, 0, sizeof def);
    def.Header = {CDSIG_PABDEFINITION, ODS_CDPABDEFINITION_SIZE};
    def.PABID = pabId;
    def.JustifyMode = st.style.JustifyMode;
    def.LineSpacing = st.style.LineSpacing;
    def.ParagraphSpacingBefore = st.style.ParagraphSpacingBefore;
    def.ParagraphSpacingAfter = st.style.ParagraphSpacingAfter;
    def.LeftMargin = st.style.LeftMargin;
    def.RightMargin = st.style.RightMargin;
    def.FirstLineLeftMargin = st.style.FirstLineLeftMargin;
    // Tabs is clamped to CDPAB_MAX_TABS, while the Tab array is copied whole.
    def.Tabs = st.style.Tabs < CDPAB_MAX_TABS ? st.style.Tabs : CDPAB_MAX_TABS;
    std::memcpy(def.Tab, st.style.Tab, sizeof def.Tab);
    def.Flags = st.style.Flags;
    buffer_.Append(ODS_CDPABDEFINITION, &def, nullptr, 0);
    st.written = true;
  }
  CDPARAGRAPH para = {{(BYTE)CDSIG_PARAGRAPH, ODS_CDPARAGRAPH_SIZE}};
  buffer_.Append(ODS_CDPARAGRAPH, &para, nullptr, 0);
  CDPABREFERENCE ref = {{(BYTE)CDSIG_PABREFERENCE, ODS_CDPABREFERENCE_SIZE}, pabId};
  buffer_.Append(ODS_CDPABREFERENCE, &ref, nullptr, 0);
  paragraphOpen_ = true;
  paragraphHasText_ = false;
}

void CompoundContext::AppendText(FONTID font, const char* text, size_t length) {
  // Length is a WORD holding the fixed part plus the text; the Sink keeps text within
  // COMPOUNDTEXT_MAX_TEXT_RECORD.
  CDTEXT rec = {{CDSIG_TEXT, (WORD)(ODS_CDTEXT_SIZE + length)}, font};
  buffer_.Append(ODS_CDTEXT, &rec, text, length);
  // LineEnd reads this to decide whether an empty CDTEXT is needed.
  paragraphHasText_ = true;
}

STATUS CompoundContext::ReadFile(const char* path, Sink* sink) {
  std::unique_ptr<FILE, FileCloser> f(fopen(path, "rb"));
  // ENOENT maps to ERR_NOEXIST; every other open failure maps to ERR_IO.
  if (!f) return errno == ENOENT ? ERR_NOEXIST : ERR_IO;
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    size_t n = fread(chunk.data(), 1, chunk.size(), f.get());
    if (n > 0) sink->Put(chunk.data(), n);
    // A short read means end of file or an error, and ferror tells the two apart. On an error,
    // pieces already sent are undone by AddText's Restore.
    if (n < chunk.size()) break;
  }
  if (ferror(f.get())) return ERR_IO;
  return NOERROR;
}

// With COMP_FROM_FILE, text is a path and length is not used; otherwise text may be null only when
// length is 0.
STATUS CompoundContext::AddText(DWORD styleId, FONTID font, const char* text, DWORD length,
                                const char* lineDelim, DWORD flags, HANDLE charsetTable) {
  bool fromFile = (flags & COMP_FROM_FILE) != 0;
  if (text == nullptr && (fromFile || length != 0)) return ERR_INVALID_ARG;
  if (!KnownLineDelimiter(lineDelim)) return ERR_INVALID_ARG;
  std::unique_ptr<Utf8Converter> conv;
  if (charsetTable != NULLHANDLE) {
    auto table = HandleFind<CharsetTable>(charsetTable);
    if (!table) return ERR_INVALID_HANDLE;
    // The converter is opened before Save, so a failure here has no records to undo.
    conv = Utf8Converter::Open(table->encoding());
    if (!conv) return ERR_TRANSLATE;
  }
  Saved saved = Save();
  STATUS st;
  try {
    WORD pabId = 0;
    st = ResolveStyle(styleId, &pabId);
    if (st == NOERROR) {
      Sink sink(this, pabId, font, (flags & COMP_PRESERVE_LINES) != 0, conv.get());
      if (fromFile) {
        st = ReadFile(text, &sink);
      } else {
        sink.Put(text, length);
      }
      // A failing call never flushes its partial run; Restore drops it with everything else.
      if (st == NOERROR) sink.Finish();
    }
  } catch (const std::bad_alloc&) {
    st = ERR_MEMORY;
  }
  // Restores buffer_, the paragraph flags and skipLf_ to where the call began.
  if (st != NOERROR) Restore(saved);
  return st;
}

// Each non-empty segment becomes one more item of the same name, in order. If an append fails,
// items already appended stay and closed_ stays false.
STATUS CompoundContext::CloseToNote() {
  for (const std::vector<uint8_t>& seg : buffer_.segments()) {
    if (seg.empty()) continue;
    STATUS st = NSFItemAppend(note_, 0, itemName_.c_str(), (WORD)itemName_.size(), TYPE_COMPOSITE, seg.data(),
                              (DWORD)seg.size());
    if (st != NOERROR) return st;
  }
  closed_ = true;
  return NOERROR;
}

STATUS CompoundContext::CloseToMemory(HANDLE* retBuffer, DWORD* retLength) {
  // Checked before anything is taken, because the length goes back as a DWORD.
  if (buffer_.TakeSize() > MAXDWORD) return ERR_MEMORY;
  auto block = std::make_shared<MemoryBlock>(0);
  HANDLE h = HandleAdd(block);  // first: once the records are taken nothing may fail
  // Take leaves buffer_ empty.
  block->bytes() = buffer_.Take(TYPE_COMPOSITE);
  *retBuffer = h;
  DWORD length = (DWORD)block->bytes().size();
  if (retLength != nullptr) *retLength = length;
  closed_ = true;
  return NOERROR;
}

}  // namespace xrq
