#include "engine/core/xml_dispatcher.h"

#include "engine/core/xml.h"

void XmlSectionDispatcher::Register(const std::string& name, const DelegateHolder<XmlNode*>& handler) {
  handlers[name] = handler;
}

void XmlSectionDispatcher::Dispatch(XmlNode* element) {
  if (!element) return;
  auto it = handlers.find(element->name.str());
  if (it != handlers.end()) it->second.Invoke(element);
}

void XmlSectionDispatcher::DispatchAll(const XmlDocument& document) {
  // The next sibling is taken first, so a handler may move the element it is given.
  for (XmlNode* child = document.root.first_child; child;) {
    XmlNode* next = child->next;
    Dispatch(child);
    child = next;
  }
}
