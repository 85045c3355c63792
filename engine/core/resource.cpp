/*
 * Reads a resource's bytes from its source, keeps the name registries and ties loading to the
 * reference count. ReadInto prefers the stream over the path, and OpenStream turns a path into a
 * stream, after which reads go through that stream. Registering only makes a resource findable by
 * name; it is AddRef that calls the kind's Load.
 */
#include "engine/core/resource.h"

#include "engine/core/archiver.h"
#include "engine/core/file_stream.h"
#include "engine/core/memory_stream.h"

namespace {
// Indexed by ResourceKind, so the order must match the enum; kLevelKind, for one, answers "blf".
const char* const kKindNames[kResourceKindCount] = {
    "sound", "form",  "xml",  "particles", "particle", "shader", "texture",
    "model", "scene", "font", "font_file", "text",     "blf",    "data",
};
}  // namespace

const char* ResourceKindName(ResourceKind kind) { return kKindNames[kind]; }

ResourceRegistry& GlobalResourceRegistry() {
  static ResourceRegistry* registry = new ResourceRegistry;
  return *registry;
}

ResourceRegistry& TypeResourceRegistry(ResourceKind kind) {
  static ResourceRegistry* registries = new ResourceRegistry[kResourceKindCount];
  return registries[kind];
}

bool ResourceSource::ReadInto(cMemoryStream& out) {
  if (stream) {
    // An earlier read may have left the stream anywhere, so each read starts from its beginning.
    stream->Seek(0, 0);
    if (method.empty()) out.CopyFrom(*stream, kCopyAll);
    else Singletone<cArchiver>::Instance()->Decompress(*stream, out, method);
    out.Seek(0, 0);
    return true;
  }
  if (!path.empty()) {
    // Content is opened read-only and never created.
    cFileStream file(path, kFileOpenExisting, kFileRead, kFileShareRead);
    out.LoadFrom(file);
    out.Seek(0, 0);
    return true;
  }
  return false;
}

uint32_t ResourceSource::GetSize() {
  if (stream) return stream->GetSize();
  if (!path.empty()) return cFileStream(path, kFileOpenExisting, kFileRead, kFileShareRead).GetSize();
  return 0;
}

SmartPtr<cStream>& ResourceSource::OpenStream() {
  if (!stream && !path.empty()) stream.Reset(new cFileStream(path, kFileOpenExisting, kFileRead, kFileShareRead));
  return stream;
}

cResource::cResource(const std::string& name, const ResourceSource& source) : m_name(name), m_source(source) {}

cResource::~cResource() = default;

void cResource::Register() { RegisterIn(GlobalResourceRegistry()); }

void cResource::Unregister() { UnregisterFrom(GlobalResourceRegistry()); }

void cResource::Save(cStream& out) {
  cMemoryStream bytes;
  if (m_source.ReadInto(bytes)) out.CopyFrom(bytes, kCopyAll);
}

void cResource::ReadXml(XmlNode*) {}

bool cResource::IsCompressible() { return true; }

int cResource::AddRef() {
  // Load runs while the count is still 0, and the count rises even when it fails.
  if (m_count == 0) Load();
  return ++m_count;
}

int cResource::Release() {
  // An unmatched release stops here, so Unload runs only on a fall from 1 to 0.
  if (m_count < 1) return m_count;
  if (--m_count == 0) Unload();
  return m_count;
}
