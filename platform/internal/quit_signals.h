// Inside the layer: the shut-down signals caught by InstallQuitSignalHandlers, as the message
// queue takes them.
#pragma once

namespace platform {
// True once per received SIGTERM/SIGINT burst: reports and clears the pending request.
bool TakeQuitSignal();
}  // namespace platform
