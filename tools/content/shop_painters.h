// Painters of the shop: the goods pictures by goods and tier, the round plinth under a
// goods, the shop's buttons (buy with a coin, help, delete) and the slot icon strip of the
// totem slots. Each is a cell painter with its cell count and colours, offered by
// pictures.cpp beside the others.
#pragma once

#include <map>
#include <string>

#include "tools/content/panel_painters.h"

namespace content {

const std::map<std::string, ExtraPainter>& ShopPainters();

}  // namespace content
