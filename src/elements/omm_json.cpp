// SPDX-License-Identifier: GPL-3.0-or-later
// OMM as JSON: an array of objects whose members are the OMM keywords
// (CelesTrak), or one such object. Values may be numbers or texts
// (Space-Track gives every value as a text); both are taken.
//
// The document is read on demand (simdjson): each object's members go
// straight into an OmmRecord, a number is parsed once, where it stands, and
// no tree of the document is built. Every value is still looked at to its
// end, so a document that is not valid JSON anywhere gives no set at all,
// only "not a valid JSON document". Beyond the reader's depth of 1024
// nested arrays or objects a document is not read (an OMM has two).
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "elements/omm.h"

namespace elements {

namespace {

namespace od = simdjson::ondemand;

static_assert(kJsonPadding >= simdjson::SIMDJSON_PADDING);

std::string_view trimmedToken(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A string value's text: straight from the document when it holds no
// escape, else unescaped (and so checked) by the parser; nullopt when it
// is not a valid string.
std::optional<std::string_view> stringOf(od::value& v) {
  std::string_view token = trimmedToken(v.raw_json_token());
  // Taken through the parser even so: a value passed over unread is
  // skipped leniently, and what follows it would not be checked.
  if (token.size() >= 2 && token.find('\\') == std::string_view::npos) {
    od::raw_json_string raw;
    if (v.get_raw_json_string().get(raw)) return std::nullopt;
    return token.substr(1, token.size() - 2);
  }
  std::string_view unescaped;
  if (v.get_string().get(unescaped)) return std::nullopt;
  return unescaped;
}

// Reads `v` to its end, whatever it is; false when it is not valid JSON.
bool consume(od::value& v) {
  od::json_type type;
  if (v.type().get(type)) return false;
  switch (type) {
    case od::json_type::array: {
      od::array a;
      if (v.get_array().get(a)) return false;
      for (auto element : a)
        if (element.error() || !consume(element.value_unsafe())) return false;
      return true;
    }
    case od::json_type::object: {
      od::object o;
      if (v.get_object().get(o)) return false;
      for (auto member : o) {
        std::string_view key;
        if (member.error() || member.value_unsafe().unescaped_key().get(key) || !consume(member.value_unsafe().value()))
          return false;
      }
      return true;
    }
    case od::json_type::number: {
      double d;
      return !v.get_double().get(d);
    }
    case od::json_type::string: return stringOf(v).has_value();
    case od::json_type::boolean: {
      bool b;
      return !v.get_bool().get(b);
    }
    case od::json_type::null: {
      bool isNull = false;
      return !v.is_null().get(isNull) && isNull;
    }
  }
  return false;
}

// A member's key as written, without its quotes, when it holds no escape;
// else unescaped by the parser.
std::optional<std::string_view> keyOf(od::field& f) {
  const char* raw = f.key().raw();
  std::size_t n = 0;
  while (raw[n] != '"' && raw[n] != '\\') ++n;
  if (raw[n] == '"') return std::string_view(raw, n);
  std::string_view key;
  if (f.unescaped_key().get(key)) return std::nullopt;
  return key;
}

constexpr std::string_view kOrder[kOmmKeyCount] = {
    "OBJECT_NAME",    "OBJECT_ID",         "EPOCH",        "MEAN_MOTION",     "ECCENTRICITY",        "INCLINATION",
    "RA_OF_ASC_NODE", "ARG_OF_PERICENTER", "MEAN_ANOMALY", "EPHEMERIS_TYPE",  "CLASSIFICATION_TYPE", "NORAD_CAT_ID",
    "ELEMENT_SET_NO", "REV_AT_EPOCH",      "BSTAR",        "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT"};

// The keyword of a key. CelesTrak writes the keywords in one order, so the
// one after the last found is tried first.
std::optional<OmmKey> keyFor(std::string_view key, std::size_t& next) {
  if (next < kOmmKeyCount && kOrder[next] == key) return static_cast<OmmKey>(next++);
  auto found = ommKey(key);
  if (found) next = static_cast<std::size_t>(*found) + 1;
  return found;
}

// The keyword of a member's key, or nullopt for another key; false when
// the key is not a valid string. The keyword expected next is compared
// with the key as written, its closing quote included, before the key is
// looked at character by character: a key written as that keyword holds
// no escape, and this is the key of nearly every member of CelesTrak's.
bool keywordOf(od::field& f, std::size_t& next, std::optional<OmmKey>& keyword) {
  const char* raw = f.key().raw();
  if (next < kOmmKeyCount) {
    std::string_view expected = kOrder[next];
    if (std::memcmp(raw, expected.data(), expected.size()) == 0 && raw[expected.size()] == '"') {
      keyword = static_cast<OmmKey>(next++);
      return true;
    }
  }
  auto key = keyOf(f);
  if (!key) return false;
  keyword = keyFor(*key, next);
  return true;
}

bool isTextKey(OmmKey key) {
  return key == OmmKey::ObjectName || key == OmmKey::ObjectId || key == OmmKey::Epoch ||
         key == OmmKey::ClassificationType;
}

// A number where a text is meant (a name, an epoch of 2026), as the text
// it has always been taken as: an integer of 64 bits in decimal ("-0" is
// "0"), any other number as nlohmann's JSON writes it ("1500.0").
std::string numberText(std::string_view token, double d) {
  if (token.find_first_of(".eE") == std::string_view::npos) {
    std::int64_t i;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), i);
    if (ec == std::errc() && end == token.data() + token.size()) return std::to_string(i);
    std::uint64_t u;
    auto [uend, uec] = std::from_chars(token.data(), token.data() + token.size(), u);
    if (uec == std::errc() && uend == token.data() + token.size()) return std::to_string(u);
  }
  return nlohmann::json(d).dump();
}

// One member into the record: a number or a text under its keyword; any
// other value (null, true, an array, ...) leaves the keyword missing, as if
// the member were not there. False when the member is not valid JSON.
bool readMember(od::field& f, OmmRecord& record, std::size_t& next, std::deque<std::string>& texts) {
  std::optional<OmmKey> ommKey;
  if (!keywordOf(f, next, ommKey)) return false;
  od::value& v = f.value();
  if (!ommKey) return consume(v);
  od::json_type type;
  if (v.type().get(type)) return false;
  if (type == od::json_type::number) {
    std::string_view token = trimmedToken(v.raw_json_token());
    double d;
    if (v.get_double().get(d)) return false;
    if (d == 0 && token.find_first_of(".eE") == std::string_view::npos) d = 0;  // "-0" is the integer 0
    if (isTextKey(*ommKey)) {
      texts.push_back(numberText(token, d));
      token = texts.back();
    }
    setNumber(record, *ommKey, d, token);
    return true;
  }
  if (type == od::json_type::string) {
    auto s = stringOf(v);
    if (!s) return false;
    setText(record, *ommKey, *s);
    return true;
  }
  setMissing(record, *ommKey);
  return consume(v);
}

// Elements read but not yet made into sets, in the document's order; an
// element that is not an object keeps only its place.
struct Batch {
  static constexpr std::size_t kElements = 2000;
  std::size_t first = 0;  // the index of the first element, from 0
  std::vector<OmmRecord> records;
  std::vector<bool> isObject;
  std::deque<std::string> texts;  // numbers given where a text is meant, as texts
  bool full() const { return records.size() >= kElements; }
  // Empty, for the elements from `next` on; a batch that follows a full
  // one will likely be full too, so it has room for that at once.
  void clear(std::size_t next) {
    first = next;
    records.clear();
    isObject.clear();
    texts.clear();
    records.reserve(kElements);
    isObject.reserve(kElements);
  }
};

void makeSets(const Batch& batch, ReadResult& result) {
  for (std::size_t i = 0; i < batch.records.size(); ++i) {
    auto where = [&] { return "record " + std::to_string(batch.first + i + 1) + ": "; };
    if (!batch.isObject[i]) {
      result.problems.push_back({0, where() + "not an object"});
      continue;
    }
    OmmRead read = fromOmmRecord(batch.records[i]);
    if (read.set) {
      result.sets.push_back(std::move(*read.set));
    } else {
      result.problems.push_back({0, where() + read.why});
    }
  }
}

// The sets of each full batch are made on a helper thread while the
// parser reads on: making them takes about as long as reading them, so
// with one helper the parser would wait for it about every other batch.
// Up to kLanes - 1 batches are in the helpers' hands at once; their sets go
// into the result in the document's order, the oldest batch's first, each
// time its lane comes round to be filled again. A document of fewer
// elements than a batch is done on this thread alone. The records' texts
// are views into the document and the parser's buffer, which both outlast
// the helpers.
struct Lane {
  Batch batch;
  ReadResult made;  // the sets and problems of the batch
  std::thread helper;
};

struct Pipeline {
  static constexpr std::size_t kLanes = 4;
  Lane lanes[kLanes];
  std::size_t filling = 0;  // the lane being filled
  std::size_t elements = 0;
  ReadResult& result;
  explicit Pipeline(ReadResult& r) : result(r) {}
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  ~Pipeline() {
    for (Lane& lane : lanes)
      if (lane.helper.joinable()) lane.helper.join();
  }
  Batch& batch() { return lanes[filling].batch; }
  // The made sets of a lane's batch into the result, once its helper is done.
  void collect(Lane& lane) {
    if (!lane.helper.joinable()) return;
    lane.helper.join();
    for (ElementSet& set : lane.made.sets) result.sets.push_back(std::move(set));
    for (ReadProblem& problem : lane.made.problems) result.problems.push_back(std::move(problem));
    lane.made.sets.clear();
    lane.made.problems.clear();
  }
  void handOver() {
    Lane& full = lanes[filling];
    full.helper = std::thread([&full] { makeSets(full.batch, full.made); });
    filling = (filling + 1) % kLanes;
    collect(lanes[filling]);
    lanes[filling].batch.clear(elements);
  }
  void finish() {
    for (std::size_t i = 1; i < kLanes; ++i) collect(lanes[(filling + i) % kLanes]);
    makeSets(lanes[filling].batch, result);
  }
};

// One element of the document into the batch: a record, or the place of
// one that is not an object. False when it is not valid JSON.
bool readRecord(od::value& v, Pipeline& pipeline) {
  Batch& batch = pipeline.batch();
  od::json_type type;
  if (v.type().get(type)) return false;
  batch.records.emplace_back();
  batch.isObject.push_back(type == od::json_type::object);
  ++pipeline.elements;
  if (type != od::json_type::object) return consume(v);
  od::object object;
  if (v.get_object().get(object)) return false;
  OmmRecord& record = batch.records.back();
  std::size_t next = 0;
  for (auto member : object) {
    // The member where the iterator holds it, not a copy.
    if (member.error() || !readMember(member.value_unsafe(), record, next, batch.texts)) return false;
  }
  if (batch.full()) pipeline.handOver();
  return true;
}

// The top value: an array of records, one record, or a scalar (one element
// that is not an object). False when the document is not valid JSON.
bool readDocument(od::document& doc, std::size_t textSize, ReadResult& result) {
  od::json_type type;
  if (doc.type().get(type)) return false;
  if (type == od::json_type::array) {
    od::array array;
    if (doc.get_array().get(array)) return false;
    // CelesTrak's records take some 400 bytes each: room for them all at
    // once, rather than copies of the sets as the list grows.
    result.sets.reserve(std::min<std::size_t>(textSize / 300, 1u << 20));
    Pipeline pipeline(result);
    for (auto element : array)
      if (element.error() || !readRecord(element.value_unsafe(), pipeline)) return false;
    pipeline.finish();
  } else if (type == od::json_type::object) {
    Pipeline pipeline(result);
    od::value v;
    if (doc.get_value().get(v) || !readRecord(v, pipeline)) return false;
    pipeline.finish();
  } else {
    // A scalar document: the parser reads it in place, checking its end.
    result.problems.push_back({0, "record 1: not an object"});
    bool ok = false;
    switch (type) {
      case od::json_type::number: {
        double d;
        ok = !doc.get_double().get(d);
        break;
      }
      case od::json_type::string: {
        std::string_view s;
        ok = !doc.get_string().get(s);
        break;
      }
      case od::json_type::boolean: {
        bool b;
        ok = !doc.get_bool().get(b);
        break;
      }
      case od::json_type::null: {
        bool isNull = false;
        ok = !doc.is_null().get(isNull) && isNull;
        break;
      }
      default: break;
    }
    if (!ok) return false;
  }
  // Nothing may follow the top value.
  return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

ReadResult readPadded(std::string_view text) {
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);  // a byte-order mark
  ReadResult result;
  result.form = Form::OmmJson;
  od::parser parser;
  od::document doc;
  simdjson::padded_string_view input(text.data(), text.size(), text.size() + simdjson::SIMDJSON_PADDING);
  if (parser.iterate(input).get(doc) || !readDocument(doc, text.size(), result)) {
    // Without exceptions: a bad document is one problem, not a throw.
    result.sets.clear();
    result.problems.assign(1, {0, "not a valid JSON document"});
  }
  return result;
}

}  // namespace

ReadResult readOmmJsonPadded(std::string_view text) { return readPadded(text); }

ReadResult readOmmJson(std::string_view text) {
  std::string copy;
  copy.reserve(text.size() + kJsonPadding);
  copy.append(text);
  copy.append(kJsonPadding, ' ');
  return readPadded(std::string_view(copy).substr(0, text.size()));
}

}  // namespace elements
