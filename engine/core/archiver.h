// Packing methods for pack-file blobs. "Zlib" is the one method; the empty method name
// means the bytes are stored as they are.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/singleton.h"
#include "engine/core/smart_pointers.h"

class cStream;

class cArchiverBase {
 public:
  virtual const char* GetName() = 0;
  virtual ~cArchiverBase() = default;
  // `out` is an empty memory stream; both return false (after logging) on failure.
  virtual bool Compress(cStream& in, cStream& out) = 0;
  virtual bool Decompress(cStream& in, cStream& out) = 0;
};

// Blob: u32 unpacked size, then a zlib stream.
class cZlibArchiver : public cArchiverBase {
 public:
  const char* GetName() override { return "Zlib"; }
  bool Compress(cStream& in, cStream& out) override;
  bool Decompress(cStream& in, cStream& out) override;
};

// Mode of cArchiver::Compress.
enum ArchiveMode {
  kArchiveDefaultMethod = 0,  // the first method registered
  kArchiveSmallest = 1,       // the smallest of the stored form and every method's output
  kArchiveStored = 2,         // and any other value: stored as it is
};

class cArchiver : public Singletone<cArchiver> {
 public:
  cArchiver();

  // Takes ownership; replaces a method of the same name. The first one becomes the default.
  bool Register(cArchiverBase* archiver);
  // The empty name (stored), then every method name in ascending order.
  void GetMethodNames(std::vector<std::string>& out);
  // Packs all of `in` and appends the result to `out`; `method` receives the name used.
  bool Compress(cStream& in, cStream& out, int mode, std::string& method);
  // Unpacks all of `in` packed with `method` and appends the result to `out`.
  bool Decompress(cStream& in, cStream& out, const std::string& method);

 private:
  std::map<std::string, SmartPtr<cArchiverBase>> m_methods;
  std::string m_default_method;
};
