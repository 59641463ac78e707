// SPDX-License-Identifier: GPL-3.0-or-later
// OMM as CCSDS NDM/XML: every <omm> element (at any depth, under <ndm> or
// alone) is one record; the text of each leaf element inside it is taken
// under its local name (OBJECT_NAME in <metadata>, EPOCH in
// <meanElements>, BSTAR in <tleParameters>, ...). The parser never
// touches the network, expands no entity and loads no external DTD.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

#include "elements/omm.h"

namespace elements {

namespace {

bool named(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool isLeaf(const xmlNode* n) {
  for (const xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return false;
  return true;
}

void gatherLeaves(const xmlNode* n, OmmFields& fields) {
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (isLeaf(c)) {
      xmlChar* content = xmlNodeGetContent(c);
      fields[reinterpret_cast<const char*>(c->name)] = content ? reinterpret_cast<const char*>(content) : "";
      xmlFree(content);
    } else {
      gatherLeaves(c, fields);
    }
  }
}

void findOmm(const xmlNode* n, ReadResult& result) {
  for (; n; n = n->next) {
    if (named(n, "omm")) {
      OmmFields fields;
      gatherLeaves(n, fields);
      OmmRead read = fromOmmFields(fields);
      int line = static_cast<int>(xmlGetLineNo(n));
      if (read.set) {
        result.sets.push_back(*read.set);
      } else {
        result.problems.push_back({line > 0 ? line : 0, read.why});
      }
    } else if (n->type == XML_ELEMENT_NODE) {
      findOmm(n->children, result);
    }
  }
}

// libxml2 would print its messages on standard error; they are dropped, the
// reader reports one problem of its own.
void quiet(void*, const char*, ...) {}

}  // namespace

ReadResult readOmmXml(std::string_view text) {
  ReadResult result;
  result.form = Form::OmmXml;
  xmlSetGenericErrorFunc(nullptr, quiet);
  // No XML_PARSE_NOENT (entities stay unexpanded), no DTD loading; NONET
  // refuses any network access; NOERROR and NOWARNING keep stderr clean.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    result.problems.push_back({0, "too large for an XML document"});
    return result;
  }
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(text.data(), static_cast<int>(text.size()), "omm.xml", nullptr, options), xmlFreeDoc);
  if (!doc) {
    result.problems.push_back({0, "not a well-formed XML document"});
    return result;
  }
  // A document type declaration is the one way to define entities; an OMM
  // never has one, so a document with it is refused rather than expanded.
  if (doc->intSubset || doc->extSubset) {
    result.problems.push_back({0, "an XML document with a DOCTYPE declaration is not read"});
    return result;
  }
  findOmm(xmlDocGetRootElement(doc.get()), result);
  return result;
}

}  // namespace elements
