// One source of resources: a directory tree or a pack file of that tree. Opening creates
// and registers one resource per file, list element or pack entry; nothing loads yet.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class cResource;
class cStream;
struct FileName;

class ResourceGroup {
 public:
  // Opens the pack file or scans the directory named by `path` (relative to the
  // current directory); anything else gives an empty group.
  explicit ResourceGroup(const std::string& path);
  // Unregisters every resource, then deletes them and closes the pack.
  virtual ~ResourceGroup();

  void Open(const std::string& path);
  // Scans the current directory, or its subdirectory `subdirectory`, recursively:
  // subdirectories first, then files.
  void ScanDirectory(const std::string& subdirectory);
  void AddFile(const FileName& file);
  // Appends the resource when it is new to the group, and registers it.
  void AddResource(cResource* resource);
  // Writes the group as a pack; `mode` (an ArchiveMode) for every compressible resource.
  // A resource whose bytes cannot be read stops the writing with a log line naming it and
  // the answer false: what `out` holds then is no pack.
  bool WritePack(cStream& out, int mode);

  const std::vector<cResource*>& Resources() const { return m_resources; }

 private:
  void OpenPack(const std::string& path);
  bool EnterDirectory(const std::string& path);
  void LeaveDirectory();

  std::vector<cResource*> m_resources;
  // The same resources, for the "already in the group" test: a pack of many entries must
  // not take time growing with the square of their number to open.
  std::unordered_set<const cResource*> m_members;
  std::string m_prefix;
  std::unique_ptr<cStream> m_pack;
  // Directories being scanned, outermost first: a subdirectory that cannot be entered,
  // or that leads back into one of these, is skipped instead of scanned again.
  std::vector<std::string> m_scanning;
};

// Writes the manager's group `group` as a pack to the file `path` (the "-pack" command).
// The file is written beside itself and replaces the old one only once complete and
// whole; otherwise the old one stays and the answer is false.
bool WritePackFile(const std::string& group, const std::string& path, int mode);
