// "QVSRF" shader descriptions for the sample-content builder and the tests, written by the
// engine's own writer.
#pragma once

#include <string>

#include "engine/core/memory_stream.h"
#include "engine/render/shader_descriptor.h"

namespace formats {

inline std::string EncodeShader(const ShaderDescriptor& description) {
  cMemoryStream m;
  description.Save(m);
  return std::string(reinterpret_cast<const char*>(m.buffer), m.size);
}

}  // namespace formats
