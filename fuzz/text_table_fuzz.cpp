// The "text" kind, each input read both ways the game meets it: as the stored form a pack
// keeps (all texts, then the sections, with UTF-16 texts) and as the "resource" element of
// a resource list (when the bytes parse as XML: sections of texts, UTF-8). The table is set
// on a text manager as the GUI sets the language's table, every text is looked up through
// it, and the stored form written back reads as the same tables.
#include <cstdlib>
#include <memory>

#include "engine/core/resource_handle.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "fuzz/gui_fuzz.h"

namespace {
using TextHandle = TypedResourceHandle<kTextKind>;

void UseTable(cGUITextResource& table, bool from_xml) {
  table.Register();
  {
    TextHandle handle(table.Name());
    if (from_xml) {
      // Names and ids are lower case once read from a list.
      for (const auto& [id, text] : table.all_texts)
        if (!fuzz::IsLowerCase(id)) std::abort();
      for (const auto& [name, texts] : table.sections)
        if (!fuzz::IsLowerCase(name)) std::abort();
    }
    fuzz::AskEveryText(handle);
  }
  const std::string stored = fuzz::Stored(table);
  cGUITextResource again("texts\\again", fuzz::SourceOf(stored));
  again.AddRef();
  if (again.all_texts != table.all_texts || again.sections != table.sections) std::abort();
  again.Release();
  table.Unregister();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGUITextResourceType();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    cGUITextResource stored("texts\\fuzz", fuzz::SourceOf(data, size));
    UseTable(stored, false);
  }
  std::unique_ptr<XmlNode> element(ParseXml(data, size));
  if (element) {
    cGUITextResource listed("texts\\fuzz_listed", ResourceSource());
    listed.ReadXml(element.get());
    UseTable(listed, true);
  }
  return 0;
}
