/*
 * Keeps key/item pairs in insertion order in a vector, with a hash index from an encoded form of
 * each key to its position. Every lookup goes through Find, which can append a new pair with an
 * Empty item. Keys and Items copy one side of the vector out, in insertion order, as 0-based
 * arrays.
 */
#include "workbench/Dictionary.h"

#include <cstring>

#include "runtime/Errors.h"

namespace krv::workbench {

namespace {

constexpr int32_t kKeyExists = 457;
constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

std::string NumberKey(char tag, double d) {
  // The key holds the double's raw bytes, and -0 differs from 0 in its sign bit; -0 compares equal
  // to 0, so assigning 0 clears that bit.
  if (d == 0) d = 0;  // -0 and 0 are one key
  std::string key(1 + sizeof d, tag);
  std::memcpy(key.data() + 1, &d, sizeof d);
  return key;
}

// The hash key of a dictionary key: a tag for its class, then its value.
std::string HashKey(const krv::Value& v) {
  switch (v.kind()) {
    case Kind::Empty:
      return "e";
    case Kind::Null:
      return "z";
    case Kind::Boolean:
      return v.AsBoolean() ? "b1" : "b0";
    case Kind::Integer:
      // Integer 3, Long 3 and Double 3.0 all encode as 'n' plus the bytes of 3.0, so they are one
      // key. A Date with the same number gets the tag 'd' and is a different key.
      return NumberKey('n', v.AsInteger());
    case Kind::Long:
      return NumberKey('n', v.AsLong());
    case Kind::Double:
      return NumberKey('n', v.AsDouble());
    case Kind::Date:
      return NumberKey('d', v.AsDate());
    case Kind::String:
      // Strings compare byte for byte, so "A" and "a" are different keys.
      return "s" + v.AsString();
    case Kind::Error:
      return "x" + std::to_string(v.AsError());
    case Kind::Object: {
      // Objects are keyed by identity, through the address of the referenced object, not by their
      // content.
      const void* p = v.AsObject().get();
      std::string key(1 + sizeof p, 'o');
      std::memcpy(key.data() + 1, &p, sizeof p);
      return key;
    }
    case Kind::Array:
      break;
  }
  throw RuntimeError(err::kInvalidArgument, "配列はキーにできません。");
}

krv::Array Column(const std::vector<std::pair<krv::Value, krv::Value>>& entries, bool keys) {
  krv::Array a = krv::Array::Vector(0, static_cast<int32_t>(entries.size()) - 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    a(static_cast<int32_t>(i)) = keys ? entries[i].first : entries[i].second;
  }
  return a;
}

}  // namespace

std::size_t Dictionary::Find(const krv::Value& key, bool add, bool* added) {
  std::string hash = HashKey(key);
  const auto it = index_.find(hash);
  if (added) *added = false;
  if (it != index_.end()) return it->second;
  if (!add) return kMissing;
  entries_.emplace_back(key, krv::Value());
  index_.emplace(std::move(hash), entries_.size() - 1);
  if (added) *added = true;
  return entries_.size() - 1;
}

void Dictionary::Add(const krv::Value& key, const krv::Value& item) {
  bool added = false;
  const std::size_t i = Find(key, /*add=*/true, &added);
  // A duplicate key raises 457 and leaves the existing item unchanged.
  if (!added) {
    throw RuntimeError(kKeyExists, "このキーは既にこのコレクションの要素に割り当てられています。");
  }
  entries_[i].second = item;
}

krv::Value Dictionary::Item(const krv::Value& key) {
  // A missing key is inserted with an Empty item, and Empty is returned.
  return entries_[Find(key, /*add=*/true)].second;
}

void Dictionary::SetItem(const krv::Value& key, const krv::Value& item) {
  entries_[Find(key, /*add=*/true)].second = item;
}

bool Dictionary::Exists(const krv::Value& key) { return Find(key, /*add=*/false) != kMissing; }

krv::Array Dictionary::Keys() { return Column(entries_, /*keys=*/true); }

krv::Array Dictionary::Items() { return Column(entries_, /*keys=*/false); }

}  // namespace krv::workbench
