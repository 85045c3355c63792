/*
 * Turns type names and file extensions into resource objects, keeps the groups that own them and
 * hands out counted references by name. Factories and extensions have to be registered before a
 * group is added, because opening the group creates its resources through them at once. Resource
 * lists come back to the manager element by element and are collected in the caller's vector.
 * Lookups go to the registry of one kind, not to the groups. A shutdown flag shared by lookups and
 * releases turns both off before the groups delete their resources.
 */
#include "engine/core/resource_manager.h"

#include "engine/core/delegate.h"
#include "engine/core/file_stream.h"
#include "engine/core/log.h"
#include "engine/core/resource_group.h"
#include "engine/core/scoped_lock.h"

namespace {
// Set when the manager starts to go at exit; never reset (there is no second manager).
bool g_shut_down = false;
}  // namespace

cResource* cXmlResource::Create(const std::string& name, const ResourceSource& source) {
  return new cXmlResource(name, source);
}

bool cXmlResource::Load() {
  cMemoryStream bytes;
  // Without a source the document keeps whatever it held before.
  if (!m_source.ReadInto(bytes)) return false;
  m_document.Load(bytes);
  return true;
}

cResource* cDataResource::Create(const std::string& name, const ResourceSource& source) {
  return new cDataResource(name, source);
}

bool cDataResource::Load() {
  if (!m_source.ReadInto(m_stream)) return false;
  m_stream.Seek(0, 0);
  return true;
}

bool cDataResource::Unload() {
  // Drops the content but keeps the stream object, which the next Load fills again.
  m_stream.SetSize(0);
  return true;
}

cResourceManager::cResourceManager() {
  InitializeCriticalSection(&m_lock);
  RegisterType("xml", &cXmlResource::Create);
  RegisterExtension("xml", "xml");
  m_dispatcher = std::make_unique<XmlSectionDispatcher>();
  m_dispatcher->Register("resource", DelegateHolder<XmlNode*>(new cMemberDelegate<cResourceManager, XmlNode*>(
                                         this, &cResourceManager::OnResourceElement)));
}

cResourceManager::~cResourceManager() {
  // Set before the groups go, so that a handle released while resources are being deleted gets -1
  // instead of reaching one already gone.
  g_shut_down = true;
  for (auto& [name, group] : m_groups) delete group;
  m_groups.clear();
  m_dispatcher.reset();
  DeleteCriticalSection(&m_lock);
}

bool cResourceManager::RegisterType(const std::string& type, ResourceFactory factory) {
  m_factories[type] = factory;
  return true;
}

bool cResourceManager::RegisterExtension(const std::string& extension, const std::string& type) {
  m_extensions[extension] = type;
  return true;
}

cResource* cResourceManager::CreateResource(const std::string& type, const std::string& name,
                                            const ResourceSource& source) {
  auto it = m_factories.find(type);
  // A factory registered as null counts as missing, so the call below always has a function to go
  // to.
  ResourceFactory factory = it != m_factories.end() && it->second ? it->second : &cDataResource::Create;
  return factory(name, source);
}

cResource* cResourceManager::CreateResourceByExtension(const std::string& extension, const std::string& name,
                                                       const ResourceSource& source) {
  auto it = m_extensions.find(extension);
  return CreateResource(it != m_extensions.end() ? it->second : std::string(), name, source);
}

void cResourceManager::AddGroup(const std::string& path) {
  if (m_groups.count(path)) return;
  // The constructor opens the path straight away; types registered later do not change the
  // resources it made.
  m_groups[path] = new ResourceGroup(path);
}

bool cResourceManager::WritePack(const std::string& group, cStream& out, int mode) {
  auto it = m_groups.find(group);
  return it != m_groups.end() && it->second->WritePack(out, mode);
}

void cResourceManager::LoadResourceList(const std::string& path, std::vector<cResource*>* out) {
  // The output list is only meaningful during this call.
  std::vector<cResource*>* saved = m_output;
  // The element handler has no parameter for the list, so it travels in this member; restoring the
  // saved value lets one call run inside another.
  m_output = out;
  {
    cFileStream file(path, kFileOpenExisting, kFileRead, kFileShareRead);
    XmlDocument document;
    document.Load(file);
    m_dispatcher->DispatchAll(document);
  }
  m_output = saved;
}

void cResourceManager::OnResourceElement(XmlNode* element) {
  if (!m_output || !element) return;
  // An element without a name or a type describes nothing that could be looked up.
  XmlNode* name = element->FindAttribute("name");
  XmlNode* type = element->FindAttribute("type");
  if (!name || !type) return;
  // The source stays empty: what the resource knows comes from ReadXml. It is not registered here;
  // that is left to whoever receives the list.
  cResource* resource = CreateResource(type->value, name->value, ResourceSource());
  if (!resource) return;
  resource->ReadXml(element);
  m_output->push_back(resource);
}

void cResourceManager::LogResourceError(const std::string& name, const std::string& reason) {
  LOG_MESSAGE("Resource:%s %s", name.c_str(), reason.c_str());
}

int cResourceManager::ReleaseResource(cResource* resource) {
  // -1 cannot be mistaken for a count that reached 0 through a matched release.
  if (!resource || g_shut_down || GlobalRegistry().empty()) return -1;
  return resource->Release();
}

bool cResourceManager::IsShutDown() { return g_shut_down; }

cResource* cResourceManager::Find(ResourceKind kind, const std::string& name) {
  if (name.empty() || g_shut_down) return nullptr;
  ResourceRegistry& registry = TypeResourceRegistry(kind);
  auto it = registry.find(name);
  if (it == registry.end()) {
    LogResourceError(name, "not found");
    return nullptr;
  }
  cResource* resource = it->second;
  ScopedLock lock(&Instance()->m_lock);
  // A failed load still returns the resource with its reference counted, so the caller must
  // release it all the same. The critical section is recursive, so a Load that finds other
  // resources on this thread does not block itself.
  resource->AddRef();
  return resource;
}
