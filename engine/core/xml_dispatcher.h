// Hands each top-level element of a document to the handler registered for its name.
#pragma once

#include <map>
#include <string>

#include "engine/core/delegate.h"

class XmlNode;
class XmlDocument;

class XmlSectionDispatcher {
 public:
  // Replaces an earlier handler of that name.
  void Register(const std::string& name, const DelegateHolder<XmlNode*>& handler);
  // Invokes the handler of element's name, if one is registered; other names are ignored.
  void Dispatch(XmlNode* element);
  // Dispatch for each child of the document element, in order.
  void DispatchAll(const XmlDocument& document);

  std::map<std::string, DelegateHolder<XmlNode*>> handlers;
};
