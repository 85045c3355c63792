// Helpers of the content tests: copies of the content tree to damage, builds into
// temporary folders, and whole output trees read back for comparison.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tools/content/builder.h"

namespace content_test {
namespace fs = std::filesystem;

inline fs::path SourceContent() { return fs::path(BRINDLEMARCH_SOURCE_DIR) / "content"; }
// The content the build made for the program beside it.
inline fs::path BuiltContent() { return fs::path(BRINDLEMARCH_BINARY_DIR); }

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file below root (relative path -> bytes).
inline std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = ReadAll(e.path());
  return out;
}

inline content::BuildReport Build(const fs::path& source, const fs::path& output) {
  content::BuildOptions options;
  options.source = source.string();
  options.output = output.string();
  options.faces = BRINDLEMARCH_FONT_FACES;
  content::BuildReport report;
  content::BuildContent(options, report);
  return report;
}

inline std::string Errors(const content::BuildReport& report) {
  std::string out;
  for (const content::Diagnostic& d : report.diagnostics.Errors()) out += d.Text() + "\n";
  return out;
}

// Replaces the first `find` in the file with `replace` and answers the line where the
// replacement starts (1-based), or 0 when `find` is not there.
inline int Damage(const fs::path& file, const std::string& find, const std::string& replace) {
  std::string text = ReadAll(file);
  const size_t at = text.find(find);
  if (at == std::string::npos) return 0;
  text.replace(at, find.size(), replace);
  WriteAll(file, text);
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}
}  // namespace content_test
