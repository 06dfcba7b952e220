// Items as a note holds them in memory, and the encodings of their values
// (see the bottom of notesapi/nsfnote.h).
#ifndef XRQ_PLATFORM_STORE_ITEMS_H
#define XRQ_PLATFORM_STORE_ITEMS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "notesapi/global.h"

namespace xrq {

struct Item {
  std::string name;
  WORD type = 0;
  WORD flags = 0;
  // Shared and never changed in place: a pointer handed out by NSFItemInfo
  // stays valid while the item lives, and copies of a note are cheap.
  std::shared_ptr<const std::string> value;
};

// Item names compare ignoring ASCII case.
bool SameItemName(const std::string& a, const std::string& b);

std::string EncodeTextList(const std::vector<std::string>& values);
// False when the bytes are not a well-formed list.
bool DecodeTextList(const std::string& value, std::vector<std::string>* out);

std::string EncodeObjectRef(const std::string& fileName, uint64_t size);
bool DecodeObjectRef(const std::string& value, std::string* fileName, uint64_t* size);

// Whether bytes are a well-formed value of type (types without a fixed
// layout are always well-formed).
bool ValidItemValue(WORD type, const std::string& value);

// The values of a text or text-list item; false for other types.
bool TextValues(const Item& item, std::vector<std::string>* out);

}  // namespace xrq

#endif
