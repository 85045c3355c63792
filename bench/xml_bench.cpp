// XML parsing of a generated 1 MB document of window layouts: the engine's XmlDocument
// loaded from a memory stream (as an "xml" resource loads its bytes) against pugixml
// parsing the same buffer. Both build the whole tree and destroy it again. pugixml runs
// with parse_minimal, the closest to the engine's dialect: no entity, end-of-line or
// attribute-value processing, no comment or declaration nodes.
#include <pugixml.hpp>

#include <memory>
#include <string>

#include "bench/bench_pairs.h"
#include "engine/core/memory_stream.h"
#include "engine/core/xml.h"

namespace {
const std::string& Document() {
  static const std::string text = [] {
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<layouts>\n";
    for (int i = 0; t.size() < (1u << 20); ++i) {
      const std::string n = std::to_string(i);
      t += "\t<window id=\"window_" + n + "\" type=\"button\" position=\"" + std::to_string(i % 1024) + ".5 " +
           std::to_string(i % 768) + ".25\" size=\"120 40\" texture=\"gui\\buttons\\button_" + n + "\">\n";
      t += "\t\t<state name=\"normal\" frame=\"0\"/>\n\t\t<state name=\"hover\" frame=\"1\"/>\n";
      t += "\t\t<text font=\"main\" colour=\"ffffffff\">Caption number " + n + "</text>\n\t</window>\n";
    }
    return t + "</layouts>";
  }();
  return text;
}

void EngineParse(benchmark::State& state) {
  const std::string& text = Document();
  cMemoryStream bytes;
  bytes.Write(text.data(), static_cast<uint32_t>(text.size()));
  for (auto _ : state) {
    auto document = std::make_unique<XmlDocument>("");
    if (!document->Load(bytes)) return state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(document->root.first_child);
  }
}

void PeerPugixml(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    auto document = std::make_unique<pugi::xml_document>();
    if (!document->load_buffer(text.data(), text.size(), pugi::parse_minimal))
      return state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(document->first_child());
  }
}

const bench::PairRegistration registration([] {
  bench::RegisterPair("xml_parse", "XML parse of 1 MB vs pugixml", bench::Goal::AtMost(1.5),
                      static_cast<int64_t>(Document().size()), EngineParse, PeerPugixml);
});
}  // namespace
