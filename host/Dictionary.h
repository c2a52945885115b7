// host/Dictionary.h: the "Scripting.Dictionary" automation object.
//
// Keys compare like the dictionary's binary mode: texts exactly, numbers by value. Insertion
// order is kept for Keys and Items.
#pragma once

#include <cstdint>

#include "host/Fwd.h"
#include "runtime/Value.h"

namespace krv::host {

class Dictionary : public krv::Object {
 public:
  /// Adds a key; an existing key → 457 as in the host.
  virtual void Add(const krv::Value& key, const krv::Value& item) = 0;
  /// Item(key), the default member; a missing key reads Empty (and is added, as the host does).
  virtual krv::Value Item(const krv::Value& key) = 0;
  virtual void SetItem(const krv::Value& key, const krv::Value& item) = 0;
  virtual bool Exists(const krv::Value& key) = 0;
  virtual int32_t Count() = 0;
  /// 0-based 1-D arrays, in insertion order.
  virtual krv::Array Keys() = 0;
  virtual krv::Array Items() = 0;
};

}  // namespace krv::host
