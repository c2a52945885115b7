// workbench/Dictionary.h: the "Scripting.Dictionary" automation object.
//
// Keys compare as the dictionary's binary mode does: texts exactly (case and width count),
// numbers by value whatever their kind (1, CLng(1) and 1.0 are one key, "1" another),
// Booleans, dates, error values and objects (by identity) each among their own kind. An array
// is no key (5). Keys and items keep insertion order; lookups are hashed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/Dictionary.h"

namespace krv::workbench {

class Dictionary final : public host::Dictionary {
 public:
  /// An existing key → 457.
  void Add(const krv::Value& key, const krv::Value& item) override;
  /// A missing key is added with an Empty item, as the host's dictionary does.
  krv::Value Item(const krv::Value& key) override;
  /// Replaces the item, or adds the key.
  void SetItem(const krv::Value& key, const krv::Value& item) override;
  bool Exists(const krv::Value& key) override;
  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  krv::Array Keys() override;
  krv::Array Items() override;

 private:
  // The index of the key's entry, or -1; `added` inserts an Empty entry when missing.
  std::size_t Find(const krv::Value& key, bool add, bool* added = nullptr);

  std::vector<std::pair<krv::Value, krv::Value>> entries_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace krv::workbench
