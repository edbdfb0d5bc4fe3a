#pragma once

#include <functional>

namespace shell::gtk {

// Queues `task` on the main loop; callable from any thread.
void runOnMainThread(std::function<void()> task);

}  // namespace shell::gtk
