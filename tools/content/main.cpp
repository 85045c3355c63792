// The content builder's command line:
//   content_builder --source <content folder> --output <build folder> [--faces <folder>]
//                   [--stamp <file>]
// Faults are printed as "file:line: rule: message" and make the exit code 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/content/builder.h"

int main(int argc, char** argv) {
  content::BuildOptions options;
  std::string stamp;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--source") == 0) options.source = argv[i + 1];
    else if (std::strcmp(argv[i], "--output") == 0) options.output = argv[i + 1];
    else if (std::strcmp(argv[i], "--faces") == 0) options.faces = argv[i + 1];
    else if (std::strcmp(argv[i], "--stamp") == 0) stamp = argv[i + 1];
    else {
      std::fprintf(stderr, "content_builder: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (options.source.empty() || options.output.empty()) {
    std::fprintf(
        stderr,
        "usage: content_builder --source <content> --output <build folder> [--faces <folder>] [--stamp <file>]\n");
    return 2;
  }
  content::BuildReport report;
  const bool ok = content::BuildContent(options, report);
  for (const content::Diagnostic& d : report.diagnostics.Errors())
    std::fprintf(stderr, "%s/%s\n", options.source.c_str(), d.Text().c_str());
  if (!ok) {
    std::fprintf(stderr, "content_builder: the sample content was not built\n");
    return 1;
  }
  std::printf("content_builder: %zu files; %d products made, %d kept; %d files written, %d removed\n",
              report.files.size(), report.made, report.reused, report.written, report.removed);
  if (!stamp.empty()) {
    // Replaced whole, like every file the builder writes.
    const std::string part = stamp + ".part";
    {
      std::ofstream out(part, std::ios::trunc);
      out << "built\n";
      out.flush();
    }
    std::rename(part.c_str(), stamp.c_str());
  }
  return 0;
}
