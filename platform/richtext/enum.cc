// Walking the records of a rich-text value.
#include "notesapi/compoundtext.h"
#include "notesapi/status.h"

STATUS EnumCompositeBuffer(const void* value, DWORD valueLength, CDRECORDPROC callback, void* context) {
  if (callback == nullptr || (value == nullptr && valueLength != 0)) return ERR_INVALID_ARG;
  const uint8_t* p = static_cast<const uint8_t*>(value);
  DWORD pos = 0;
  // A single byte left over is the padding of the last record.
  while (valueLength - pos >= 2) {
    CDRECORDINFO info;
    STATUS st = ODSReadRecordHeader(p + pos, valueLength - pos, &info);
    if (st != NOERROR) return st;
    st = callback(p + pos, info.Signature, info.Length, context);
    if (st != NOERROR) return st;
    DWORD step = info.Length + (info.Length & 1);
    if (step > valueLength - pos) break;  // the last record's padding byte is missing: nothing follows
    pos += step;
  }
  return NOERROR;
}
