#include "engine/core/resource_group.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/archiver.h"
#include "engine/core/directory.h"
#include "engine/core/file_stream.h"
#include "engine/core/log.h"
#include "engine/core/memory_stream.h"
#include "engine/core/pack_archive.h"
#include "engine/core/resource.h"
#include "engine/core/resource_manager.h"
#include "engine/core/sub_stream.h"
#include "engine/core/text.h"

namespace {
cResourceManager* Manager() { return Singletone<cResourceManager>::Instance(); }

// The bytes a pack keeps for one resource. A resource read from a pack keeps the bytes of
// its entry, unpacked: the kinds with a stored form of their own hold nothing until they
// are loaded, so saving them unloaded would write them empty. A resource of a file saves
// itself once the file is known to be readable; one described by a resource list holds
// its description already. False when the bytes cannot be had.
bool StoredForm(cResource* resource, cMemoryStream& out) {
  ResourceSource& source = resource->Source();
  if (source.stream) {
    cStream& stream = *source.stream;
    stream.Seek(0, kSeekBegin);
    if (!source.method.empty()) return Singletone<cArchiver>::Instance()->Decompress(stream, out, source.method);
    out.CopyFrom(stream, kCopyAll);
    return out.GetSize() == stream.GetSize();
  }
  if (!source.path.empty() && !cFileStream(source.path, kFileOpenExisting, kFileRead, kFileShareRead).IsOpen())
    return false;
  resource->Save(out);
  return true;
}
}  // namespace

ResourceGroup::ResourceGroup(const std::string& path) { Open(path); }

ResourceGroup::~ResourceGroup() {
  for (cResource* resource : m_resources) resource->Unregister();
  for (cResource* resource : m_resources) delete resource;
  m_resources.clear();
  m_members.clear();
  m_pack.reset();
}

namespace {
// A pipe, socket or device where content is looked for: opening it could wait for ever.
void SkipNeitherFileNorDirectory(const std::string& path) {
  LOG_WARNING("\"%s\" is neither a file nor a directory; skipped", path.c_str());
}
}  // namespace

void ResourceGroup::Open(const std::string& path) {
  m_prefix.clear();
  DirectoryListing listing(path);
  if (!listing.others.empty()) {
    SkipNeitherFileNorDirectory(path);
  } else if (!listing.files.empty()) {
    OpenPack(path);
  } else if (!listing.directories.empty()) {
    m_scanning.assign(1, GetCurrentDir());
    if (EnterDirectory(path)) {
      ScanDirectory("");
      LeaveDirectory();
    }
    m_scanning.clear();
  }
}

void ResourceGroup::OpenPack(const std::string& path) {
  m_pack = std::make_unique<cFileStream>(path, kFileOpenExisting, kFileRead, kFileShareRead);
  PackDirectory directory;
  if (!ReadPackDirectory(*m_pack, path, directory)) return;
  const uint32_t pack_size = m_pack->GetSize();
  uint32_t skipped = 0;
  for (const PackEntry& entry : directory.entries) {
    if (!IsPackEntryUsable(directory, entry, pack_size)) {
      ++skipped;
      continue;
    }
    ResourceSource source;
    source.stream.Reset(new cSubStream(m_pack.get(), entry.offset, entry.size));
    source.method = directory.methods[entry.method];
    AddResource(Manager()->CreateResource(directory.types[entry.type], directory.names[entry.name], source));
  }
  if (skipped)
    LOG_ERROR("Pack file \"%s\": %u entries point outside their lists or the file and are skipped", path.c_str(),
              skipped);
}

bool ResourceGroup::EnterDirectory(const std::string& path) {
  if (!PushCurrentDir(path)) return false;
  std::string entered = GetCurrentDir();
  if (std::find(m_scanning.begin(), m_scanning.end(), entered) != m_scanning.end()) {
    PopCurrentDir();
    LOG_WARNING("Directory \"%s\" cannot be entered; skipped", path.c_str());
    return false;
  }
  m_scanning.push_back(entered);
  return true;
}

void ResourceGroup::LeaveDirectory() {
  m_scanning.pop_back();
  PopCurrentDir();
}

void ResourceGroup::ScanDirectory(const std::string& subdirectory) {
  const std::string saved_prefix = m_prefix;
  if (!subdirectory.empty()) {
    if (!EnterDirectory(subdirectory)) return;
    m_prefix = m_prefix.empty() ? subdirectory : m_prefix + "\\" + subdirectory;
  }
  DirectoryListing listing("*.*");
  for (const std::string& directory : listing.directories) ScanDirectory(directory);
  for (const FileName& file : listing.files) AddFile(file);
  for (const std::string& other : listing.others) SkipNeitherFileNorDirectory(GetCurrentDir() + "\\" + other);
  if (!subdirectory.empty()) LeaveDirectory();
  m_prefix = saved_prefix;
}

void ResourceGroup::AddFile(const FileName& file) {
  const std::string name = m_prefix + "\\" + ToLowerCopy(file.name);
  ResourceSource source;
  source.path = GetCurrentDir() + "\\" + file.path;
  if (file.extension != "resource") {
    AddResource(Manager()->CreateResourceByExtension(file.extension, name, source));
    return;
  }
  std::vector<cResource*> listed;
  Manager()->LoadResourceList(file.path, &listed);
  if (listed.empty()) listed.push_back(Manager()->CreateResource("data", name, source));
  for (cResource* resource : listed) AddResource(resource);
}

void ResourceGroup::AddResource(cResource* resource) {
  if (!resource) return;
  if (m_members.insert(resource).second) m_resources.push_back(resource);
  resource->Register();
}

bool ResourceGroup::WritePack(cStream& out, int mode) {
  out.SetSize(0);
  cArchiver* archiver = Singletone<cArchiver>::Instance();
  std::vector<std::string> methods, types, names;
  archiver->GetMethodNames(methods);
  // Each list's index of every text, the first place it appears: looked up once per
  // resource, so a pack of many entries is written in time proportional to their number.
  std::unordered_map<std::string, uint32_t> method_index, type_index, name_index;
  for (size_t i = 0; i < methods.size(); ++i) method_index.emplace(methods[i], static_cast<uint32_t>(i));
  std::vector<uint32_t> type_of(m_resources.size()), name_of(m_resources.size());
  const auto index_in = [](std::unordered_map<std::string, uint32_t>& index, std::vector<std::string>& list,
                           const std::string& text) {
    const auto [it, added] = index.emplace(text, static_cast<uint32_t>(list.size()));
    if (added) list.push_back(text);
    return it->second;
  };
  for (size_t i = 0; i < m_resources.size(); ++i) {
    type_of[i] = index_in(type_index, types, m_resources[i]->GetTypeName());
    name_of[i] = index_in(name_index, names, m_resources[i]->Name());
  }
  WritePackDirectory(out, methods, types, names);

  // A placeholder table first; it is rewritten once the blobs' places are known.
  const uint32_t table_position = out.Seek(0, 1);
  std::vector<PackEntry> entries(m_resources.size(), PackEntry{0, 0, 0, 0, 0});
  WritePackEntries(out, entries);
  for (size_t i = 0; i < m_resources.size(); ++i) {
    cResource* resource = m_resources[i];
    cMemoryStream stored, packed;
    if (!StoredForm(resource, stored)) {
      LOG_ERROR("Resource \"%s\" cannot be read; the pack is not written", resource->GetName());
      return false;
    }
    std::string method;
    archiver->Compress(stored, packed, resource->IsCompressible() ? mode : kArchiveStored, method);
    entries[i].offset = out.Seek(0, 1);
    entries[i].size = packed.GetSize();
    entries[i].type = type_of[i];
    entries[i].name = name_of[i];
    // Every method the archiver uses is in its list; one that were not would get index -1.
    const auto known = method_index.find(method);
    entries[i].method = known != method_index.end() ? known->second : 0xFFFFFFFFu;
    out.CopyFrom(packed, kCopyAll);
  }
  out.Seek(static_cast<int32_t>(table_position), 0);
  WritePackEntries(out, entries);
  return true;
}

bool WritePackFile(const std::string& group, const std::string& path, int mode) {
  cSafeFileStream out(path);
  // Without a commit the temporary file goes and the previous pack stays as it was.
  return Manager()->WritePack(group, out, mode) && out.Commit();
}
