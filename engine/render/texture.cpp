#include "engine/render/texture.h"

#include "engine/render/texture2d.h"

Texture::~Texture() = default;
