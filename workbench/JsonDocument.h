// workbench/JsonDocument.h: a parsed JSON text held compactly, for reading the workbook file.
//
// The text is parsed once (the JSON grammar and its errors are nlohmann's) into one flat
// array of 12-byte entries, one per value and per object key, in document order, with the
// texts in one buffer: a document takes at most about six times the bytes of its text
// (a value of one digit and its comma is 2 bytes of text and 12 of entries), and building it
// is linear in the text. A container's entry holds its member count and where it ends, so
// walking its children skips nested ones in one step.
//
// An object's member is found by a scan of its keys; a key written twice counts once, with
// its last value, as a JSON object keeps it. The reader looks up a fixed handful of keys in
// each object, so reading stays linear in the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krv::workbench {

class JsonDocument;

/// One value of a JsonDocument (a view: valid while the document lives).
class JsonNode {
 public:
  enum class Type : uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object, Key };

  Type type() const;
  bool is_null() const { return type() == Type::Null; }
  bool is_boolean() const { return type() == Type::Boolean; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }
  /// Integer or Unsigned: written without fraction or exponent.
  bool is_number_integer() const { return type() == Type::Integer || type() == Type::Unsigned; }
  /// Written without sign and beyond INT64_MAX (up to UINT64_MAX).
  bool is_number_unsigned() const { return type() == Type::Unsigned; }
  bool is_number() const { return is_number_integer() || type() == Type::Float; }
  /// "null", "boolean", "number", "string", "array" or "object", as nlohmann names them.
  const char* type_name() const;

  bool AsBoolean() const;
  int64_t AsInteger() const;    // Integer
  uint64_t AsUnsigned() const;  // Unsigned
  double AsDouble() const;      // any number
  std::string_view AsString() const;

  /// Elements of an array, members of an object (each key counted once); 0 otherwise.
  size_t size() const;
  bool empty() const { return size() == 0; }
  /// The value of `key` in an object; nothing when it is not an object or has no such key.
  std::optional<JsonNode> Find(std::string_view key) const;
  bool contains(std::string_view key) const { return Find(key).has_value(); }
  /// Short JSON text of a scalar, or "[...]" / "{...}" for a container (for messages). A
  /// text is quoted as JSON writes it, cut on a character boundary to at most
  /// kDescribedTextBytes bytes inside the quotes, with "..." after the closing quote when cut:
  /// a "version" of 22 × "あ" (66 bytes) is described as 21 of them and "...".
  static constexpr size_t kDescribedTextBytes = 64;
  std::string Describe() const;

  /// The elements of an array in order (nothing for another type).
  class Children;
  Children Elements() const;
  /// The members of an object in order, a key written twice at its last place.
  struct Member;
  class Members;
  Members Items() const;

 private:
  friend class JsonDocument;
  JsonNode(const JsonDocument* doc, uint32_t index) : doc_(doc), index_(index) {}
  uint32_t NextSibling() const;

  const JsonDocument* doc_;
  uint32_t index_;
};

class JsonNode::Children {
 public:
  class iterator {
   public:
    JsonNode operator*() const { return JsonNode(doc_, index_); }
    iterator& operator++() {
      index_ = JsonNode(doc_, index_).NextSibling();
      return *this;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    friend class Children;
    iterator(const JsonDocument* doc, uint32_t index) : doc_(doc), index_(index) {}
    const JsonDocument* doc_;
    uint32_t index_;
  };
  iterator begin() const { return iterator(doc_, first_); }
  iterator end() const { return iterator(doc_, end_); }

 private:
  friend class JsonNode;
  Children(const JsonDocument* doc, uint32_t first, uint32_t end)
      : doc_(doc), first_(first), end_(end) {}
  const JsonDocument* doc_;
  uint32_t first_, end_;
};

struct JsonNode::Member {
  std::string_view key;
  JsonNode value;
};

class JsonNode::Members {
 public:
  class iterator {
   public:
    Member operator*() const;
    iterator& operator++();
    bool operator==(const iterator& other) const { return index_ == other.index_; }

   private:
    friend class Members;
    iterator(const JsonDocument* doc, uint32_t index, uint32_t end);
    void SkipShadowed();
    const JsonDocument* doc_;
    uint32_t index_, end_;
  };
  iterator begin() const { return iterator(doc_, first_, end_); }
  iterator end() const { return iterator(doc_, end_, end_); }

 private:
  friend class JsonNode;
  Members(const JsonDocument* doc, uint32_t first, uint32_t end)
      : doc_(doc), first_(first), end_(end) {}
  const JsonDocument* doc_;
  uint32_t first_, end_;
};

class JsonDocument {
 public:
  /// Parses `text` (the whole of it must be one JSON value). A syntax error, invalid UTF-8 in
  /// a string or a number beyond a double raises JsonDocument::Error with nlohmann's message;
  /// std::bad_alloc passes through. Nesting is not limited here: the parser does not recurse.
  static JsonDocument Parse(std::string_view text);

  struct Error {
    std::string what;
  };

  JsonNode Root() const { return JsonNode(this, 0); }
  /// Bytes held by the entries and the texts.
  size_t MemoryBytes() const;

  // One entry: the type in the low 4 bits of `head` and a 28-bit count (members of a
  // container, length of a text) above it, with a bit that marks a key written again later;
  // `payload` the value, the text's offset, or for a container the index past its last entry.
  struct Entry {
    uint32_t head;
    uint32_t payload_low;
    uint32_t payload_high;
  };

 private:
  friend class JsonNode;
  class Builder;
  const Entry& At(uint32_t index) const { return entries_[index]; }

  std::vector<Entry> entries_;
  std::string texts_;
};

}  // namespace krv::workbench
