#include "workbench/JsonDocument.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace krv::workbench {

namespace {

using Type = JsonNode::Type;
using Entry = JsonDocument::Entry;

constexpr uint32_t kTypeBits = 0xF;
constexpr uint32_t kShadowed = 0x10;  // a key written again later in the same object
constexpr uint32_t kCountShift = 5;
constexpr uint64_t kMaxCount = (uint64_t{1} << (32 - kCountShift)) - 1;

Type TypeOf(const Entry& e) { return static_cast<Type>(e.head & kTypeBits); }
uint32_t CountOf(const Entry& e) { return e.head >> kCountShift; }
uint64_t PayloadOf(const Entry& e) {
  return (uint64_t{e.payload_high} << 32) | e.payload_low;
}
void SetPayload(Entry& e, uint64_t p) {
  e.payload_low = static_cast<uint32_t>(p);
  e.payload_high = static_cast<uint32_t>(p >> 32);
}

}  // namespace

// Receives nlohmann's parse events and appends entries.
class JsonDocument::Builder {
 public:
  using Json = nlohmann::json;
  using string_t = Json::string_t;

  explicit Builder(JsonDocument& doc) : doc_(doc) {}

  // A container being filled: its entry and its elements (members) so far.
  struct OpenContainer {
    Type type;
    uint32_t index;
    uint64_t count;
  };

  bool null() { return Scalar(Type::Null, 0); }
  bool boolean(bool v) { return Scalar(Type::Boolean, v ? 1 : 0); }
  bool number_integer(Json::number_integer_t v) {
    return Scalar(Type::Integer, static_cast<uint64_t>(v));
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    // nlohmann reports every unsigned literal here; those within int64 are integers.
    if (v <= static_cast<uint64_t>(INT64_MAX)) return Scalar(Type::Integer, v);
    return Scalar(Type::Unsigned, v);
  }
  bool number_float(Json::number_float_t v, const string_t&) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return Scalar(Type::Float, bits);
  }
  bool string(string_t& v) { return Text(Type::String, v); }
  bool binary(Json::binary_t&) { return false; }  // never reported for JSON text
  bool key(string_t& v) { return Text(Type::Key, v); }
  bool start_object(std::size_t) { return Open(Type::Object); }
  bool end_object() {
    DeduplicateKeys(open_.back());
    return Close();
  }
  bool start_array(std::size_t) { return Open(Type::Array); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    throw Error{e.what()};
  }

 private:
  uint32_t Append(Type type, uint64_t count, uint64_t payload) {
    if (count > kMaxCount || doc_.entries_.size() >= UINT32_MAX) {
      throw Error{"too many values for one document"};
    }
    Counted(type);
    Entry e{static_cast<uint32_t>(type) | static_cast<uint32_t>(count << kCountShift), 0, 0};
    SetPayload(e, payload);
    doc_.entries_.push_back(e);
    return static_cast<uint32_t>(doc_.entries_.size() - 1);
  }
  // An element of the open array, or a key of the open object, adds one to its count.
  void Counted(Type type) {
    if (open_.empty()) return;
    OpenContainer& o = open_.back();
    if (o.type == Type::Array || type == Type::Key) ++o.count;
  }
  bool Scalar(Type type, uint64_t payload) {
    Append(type, 0, payload);
    return true;
  }
  bool Text(Type type, const string_t& v) {
    const uint64_t offset = doc_.texts_.size();
    doc_.texts_.append(v);
    Append(type, v.size(), offset);
    return true;
  }
  bool Open(Type type) {
    const uint32_t index = Append(type, 0, 0);
    open_.push_back(OpenContainer{type, index, 0});
    return true;
  }
  bool Close() {
    const OpenContainer o = open_.back();
    open_.pop_back();
    if (o.count > kMaxCount) throw Error{"too many values for one container"};
    Entry& e = doc_.entries_[o.index];
    e.head = static_cast<uint32_t>(o.type) | static_cast<uint32_t>(o.count << kCountShift);
    SetPayload(e, doc_.entries_.size());
    return true;
  }
  // Marks every key but the last of each name, as a JSON object keeps the last value; the
  // member count then counts each name once.
  void DeduplicateKeys(OpenContainer& o) {
    if (o.count < 2) return;
    const auto NameAt = [&](uint32_t k) {
      const Entry& key = doc_.entries_[k];
      return std::string_view(doc_.texts_.data() + PayloadOf(key), CountOf(key));
    };
    const auto Shadow = [&](uint32_t k) {
      doc_.entries_[k].head |= kShadowed;
      --o.count;
    };
    const uint32_t end = static_cast<uint32_t>(doc_.entries_.size());
    const auto Next = [&](uint32_t k) { return JsonNode(&doc_, k).NextSibling(); };
    if (o.count <= 8) {  // the usual small object: compared pairwise, nothing allocated
      for (uint32_t a = o.index + 1; a < end; a = Next(a)) {
        for (uint32_t b = Next(a); b < end; b = Next(b)) {
          if (NameAt(a) == NameAt(b)) {
            Shadow(a);
            break;
          }
        }
      }
      return;
    }
    std::unordered_map<std::string_view, uint32_t> last;
    last.reserve(o.count);
    for (uint32_t k = o.index + 1; k < end; k = Next(k)) {
      const auto [it, added] = last.try_emplace(NameAt(k), k);
      if (!added) {
        Shadow(it->second);
        it->second = k;
      }
    }
  }

  JsonDocument& doc_;
  std::vector<OpenContainer> open_;
};

JsonDocument JsonDocument::Parse(std::string_view text) {
  // Both arrays are sized once, so that they never hold twice what they need while growing.
  // In valid JSON every value after the first of its container follows a comma, every
  // member's value a colon, and the first element of a container its bracket: the entries
  // are at most 1 + commas + colons + brackets of non-empty containers. Texts take at most
  // the bytes between quotes.
  size_t entries = 1, text_bytes = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else {
        ++text_bytes;
        if (c == '\\' && i + 1 < text.size()) {
          ++i;
          ++text_bytes;
        }
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ',' || c == ':') {
      ++entries;
    } else if (c == '[' || c == '{') {  // an empty container has no first element
      size_t next = i + 1;
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t' ||
                                    text[next] == '\n' || text[next] == '\r')) {
        ++next;
      }
      if (next == text.size() || (text[next] != ']' && text[next] != '}')) ++entries;
    }
  }
  JsonDocument doc;
  doc.entries_.reserve(entries);
  doc.texts_.reserve(text_bytes);
  Builder builder(doc);
  nlohmann::json::sax_parse(text, &builder);
  return doc;
}

size_t JsonDocument::MemoryBytes() const {
  return entries_.capacity() * sizeof(Entry) + texts_.capacity();
}

// ---- JsonNode ----------------------------------------------------------------------------

JsonNode::Type JsonNode::type() const { return TypeOf(doc_->At(index_)); }

const char* JsonNode::type_name() const {
  switch (type()) {
    case Type::Null: return "null";
    case Type::Boolean: return "boolean";
    case Type::Integer:
    case Type::Unsigned:
    case Type::Float: return "number";
    case Type::String:
    case Type::Key: return "string";
    case Type::Array: return "array";
    case Type::Object: return "object";
  }
  return "null";
}

bool JsonNode::AsBoolean() const { return PayloadOf(doc_->At(index_)) != 0; }
int64_t JsonNode::AsInteger() const { return static_cast<int64_t>(PayloadOf(doc_->At(index_))); }
uint64_t JsonNode::AsUnsigned() const { return PayloadOf(doc_->At(index_)); }

double JsonNode::AsDouble() const {
  switch (type()) {
    case Type::Integer: return static_cast<double>(AsInteger());
    case Type::Unsigned: return static_cast<double>(AsUnsigned());
    case Type::Float: {
      const uint64_t bits = PayloadOf(doc_->At(index_));
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    default: return 0;
  }
}

std::string_view JsonNode::AsString() const {
  const Entry& e = doc_->At(index_);
  return std::string_view(doc_->texts_.data() + PayloadOf(e), CountOf(e));
}

size_t JsonNode::size() const {
  return is_array() || is_object() ? CountOf(doc_->At(index_)) : 0;
}

uint32_t JsonNode::NextSibling() const {
  const Entry& e = doc_->At(index_);
  const Type t = TypeOf(e);
  if (t == Type::Array || t == Type::Object) return static_cast<uint32_t>(PayloadOf(e));
  if (t == Type::Key) return JsonNode(doc_, index_ + 1).NextSibling();
  return index_ + 1;
}

std::optional<JsonNode> JsonNode::Find(std::string_view key) const {
  if (!is_object()) return std::nullopt;
  for (const Member m : Items()) {
    if (m.key == key) return m.value;
  }
  return std::nullopt;
}

std::string JsonNode::Describe() const {
  switch (type()) {
    case Type::Null: return "null";
    case Type::Boolean: return AsBoolean() ? "true" : "false";
    case Type::Integer: return std::to_string(AsInteger());
    case Type::Unsigned: return std::to_string(AsUnsigned());
    case Type::Float: return nlohmann::json(AsDouble()).dump();
    case Type::String:
    case Type::Key: {
      // At most kDescribedTextBytes of the text, cut before a character that would pass them
      // (the parser took only well-formed UTF-8; a byte that is not is replaced, never thrown
      // over), then "..." when something was left out.
      const std::string_view s = AsString();
      size_t end = std::min(s.size(), kDescribedTextBytes);
      if (end < s.size()) {
        while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
      }
      return nlohmann::json(std::string(s.substr(0, end)))
                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
             (end < s.size() ? "..." : "");
    }
    case Type::Array: return "[...]";
    case Type::Object: return "{...}";
  }
  return "";
}

JsonNode::Children JsonNode::Elements() const {
  if (!is_array()) return Children(doc_, index_, index_);
  return Children(doc_, index_ + 1, static_cast<uint32_t>(PayloadOf(doc_->At(index_))) - 0);
}

JsonNode::Members JsonNode::Items() const {
  if (!is_object()) return Members(doc_, index_, index_);
  return Members(doc_, index_ + 1, static_cast<uint32_t>(PayloadOf(doc_->At(index_))));
}

JsonNode::Members::iterator::iterator(const JsonDocument* doc, uint32_t index, uint32_t end)
    : doc_(doc), index_(index), end_(end) {
  SkipShadowed();
}

void JsonNode::Members::iterator::SkipShadowed() {
  while (index_ != end_ && (doc_->At(index_).head & kShadowed) != 0) {
    index_ = JsonNode(doc_, index_).NextSibling();
  }
}

JsonNode::Member JsonNode::Members::iterator::operator*() const {
  return Member{JsonNode(doc_, index_).AsString(), JsonNode(doc_, index_ + 1)};
}

JsonNode::Members::iterator& JsonNode::Members::iterator::operator++() {
  index_ = JsonNode(doc_, index_).NextSibling();
  SkipShadowed();
  return *this;
}

}  // namespace krv::workbench
