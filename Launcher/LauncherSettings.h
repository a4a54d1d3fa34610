// The launcher's settings: the distributor server's base address and the limits of its requests.
#pragma once

#include <cstddef>
#include <string>

namespace ZYL {

struct LauncherSettings {
    // Scheme, host and optional port, no trailing "/"; empty means offline (no request is made).
    std::string serverAddress;
    long requestTimeoutMs = 10000;
    long connectTimeoutMs = 5000;
    size_t maxReplyBytes = 1 << 20;
};

// The build's server address, or PORTICO_SERVER when that is set (set but empty: offline);
// PORTICO_HTTP_TIMEOUT_MS overrides the request time-out. An address that is not http or https
// leaves the launcher offline and says so on stderr.
LauncherSettings ReadLauncherSettings();

// The settings every request uses; read from the build and the environment on first use.
const LauncherSettings& GetLauncherSettings();
void SetLauncherSettings(LauncherSettings settings);

// The address as a server base: a valid http or https address with its trailing "/" removed, or
// empty when it is not one.
std::string NormaliseServerAddress(const std::string& address);

} // namespace ZYL
