// The process-wide DirectDraw and Direct3D objects of the one render system, read by the
// other Direct3D parts (cameras, textures). Null while no device exists.
#pragma once

#include "platform/d3d.h"
#include "platform/ddraw.h"

extern IDirectDraw7* m_directdraw;
extern IDirect3D7* m_d3d;
extern IDirect3DDevice7* m_device;
// A copy of the description of the device in use, taken when the device is made.
extern D3DDEVICEDESC7 g_device_caps;
