// OMM as JSON: an array of objects whose members are the OMM keywords
// (CelesTrak), or one such object. Values may be numbers or texts
// (Space-Track gives every value as a text); both are taken.
#include <nlohmann/json.hpp>

#include "elements/omm.h"

namespace elements {

namespace {

void readObject(const nlohmann::json& object, std::size_t index, ReadResult& result) {
  std::string where = "record " + std::to_string(index + 1) + ": ";
  if (!object.is_object()) {
    result.problems.push_back({0, where + "not an object"});
    return;
  }
  OmmFields fields;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const nlohmann::json& v = it.value();
    if (v.is_string()) {
      fields[it.key()] = v.get<std::string>();
    } else if (v.is_number_integer() || v.is_number_unsigned() || v.is_number_float()) {
      fields[it.key()] = v.dump();
    }
  }
  OmmRead read = fromOmmFields(fields);
  if (read.set) {
    result.sets.push_back(*read.set);
  } else {
    result.problems.push_back({0, where + read.why});
  }
}

}  // namespace

ReadResult readOmmJson(std::string_view text) {
  ReadResult result;
  result.form = Form::OmmJson;
  // Without exceptions: a bad document is one problem, not a throw.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    result.problems.push_back({0, "not a valid JSON document"});
    return result;
  }
  if (doc.is_array()) {
    for (std::size_t i = 0; i < doc.size(); ++i) readObject(doc[i], i, result);
  } else {
    readObject(doc, 0, result);
  }
  return result;
}

}  // namespace elements
