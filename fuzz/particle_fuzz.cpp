// The "particle" kind over a QVPSF file from a pack, as an effect uses it: a "particles"
// resource of the same name binds the template to its "shader", the effect clones the
// template, places the clone's emitter, sets it emitting and updates it once per frame.
// Two clones run: one looping along a path of points, one a single cycle. Loading again
// after the last release reads the same system.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/resource_handle.h"
#include "engine/core/xml.h"
#include "engine/core/xml_parser.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/particle_system.h"
#include "fuzz/render_fuzz.h"

namespace {
constexpr const char* kName = "fuzz\\fx\\spark";
constexpr int kFrames = 16;

cParticlesResource* g_binding = nullptr;
cShaderResource* g_shader = nullptr;

void TouchKeys(const float (&keys)[kParticleKeys]) { fuzz::Touch(keys, sizeof keys); }

// Field by field: the flags leave padding between the fields.
void TouchParameters(const ParticleParameters& p) {
  for (bool flag : {p.gravity_on, p.floor_on, p.die_when_stopped, p.interpolate_emission})
    if (flag) fuzz::g_touch_sink = fuzz::g_touch_sink + 1;
  for (const float* f : {&p.duration, &p.gravity, &p.floor, &p.bounce, &p.minimum_speed}) fuzz::Touch(f, 4);
  fuzz::Touch(&p.shape, sizeof p.shape);
  for (const auto* keys :
       {&p.rate, &p.lifetime, &p.lifetime_spread, &p.size, &p.speed, &p.speed_spread, &p.spin, &p.spin_spread})
    TouchKeys(*keys);
  for (int k = 0; k < kParticleKeys; ++k) {
    fuzz::Touch(p.direction[k]);
    fuzz::Touch(p.direction_spread[k]);
    fuzz::Touch(p.colour[k]);
  }
  fuzz::Touch(p.box_min);
  fuzz::Touch(p.box_max);
}

void Run(ParticleSystem& system) {
  system.emitting = true;
  for (int frame = 0; frame < kFrames; ++frame) {
    fuzz::ShortFrame();
    system.Update();
    system.Render();
    if (system.live_count < 0 || system.live_count > system.parameters.capacity) std::abort();
    if (frame % 8 == 7) {
      // An empty system (a file that did not read) has no sprites.
      ModelInstance* sprites = system.GetModelInstance();
      if (!sprites != !system.GetRenderer()) std::abort();
      if (sprites) fuzz::TouchBuffers(sprites->vertex_buffer.Get(), sprites->index_buffer.Get());
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WorkDirectory();
  RegisterGraphicsResourceKinds();
  // The effect's own shader, described in a resource list, and the binding.
  const std::string text =
      "<resource diffuse=\"fx\\spark_glow\" opacity=\"fx\\spark_glow\" animation=\"SSAT_NET\" "
      "net_width=\"2\" net_height=\"2\" fcount=\"4\" speed=\"8\"/>";
  std::unique_ptr<XmlNode> element(ParseXml(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  g_shader = new cShaderResource(kName, ResourceSource());
  g_shader->ReadXml(element.get());
  g_shader->Register();
  g_binding = new cParticlesResource(kName, ResourceSource());
  g_binding->Register();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cParticleResource particle(kName, fuzz::SourceOf(data, size));
  particle.Register();
  int capacity = 0;
  float rates[kParticleKeys] = {};
  {
    ParticlesHandle bound(kName);
    ParticleSystem* templ = g_binding->GetTemplate();
    if (!templ || particle.GetTemplate() != templ) std::abort();
    const ParticleParameters& p = templ->parameters;
    TouchParameters(p);
    capacity = p.capacity;
    std::memcpy(rates, p.rate, sizeof rates);
    if (p.capacity < 0 || p.capacity > kParticleMaxCapacity) std::abort();
    // A file that does not read leaves an empty system; one that reads has its sprites.
    if (!templ->GetRenderer()) {
      if (p.capacity != 0 || templ->GetModelInstance()) std::abort();
    } else if (templ->GetRenderer()->capacity() != p.capacity) {
      std::abort();
    }

    ParticleSystem looping(*templ);
    looping.looping = true;
    looping.emitter_position = Vec3(10, -5, 2);
    looping.emitter_points = {Vec3(0, 0, 0), Vec3(100, 50, 0), Vec3(-20, 80, 5)};
    looping.points_form_path = true;
    Run(looping);

    ParticleSystem once(*templ);
    once.emitter_points = {Vec3(3, 4, 5)};
    Run(once);
  }
  if (particle.GetTemplate()) std::abort();  // the last reference unloads
  particle.AddRef();                         // loading again reads the same system
  const ParticleSystem* again = particle.GetTemplate();
  if (!again || again->parameters.capacity != capacity || !fuzz::SameBits(again->parameters.rate, rates, sizeof rates))
    std::abort();
  particle.Release();
  particle.Unregister();
  return 0;
}
