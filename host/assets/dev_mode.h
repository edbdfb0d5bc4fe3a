#pragma once

namespace keldran::assets {

// True when SHELL_ENV is exactly "dev" or KELDRAN_DESKTOP_DEV is exactly "1". Reads
// the environment anew on every call.
bool isDevMode();

}  // namespace keldran::assets
