#pragma once

#include <functional>

namespace keldran::shell::gtk {

// Queues `task` on the main loop; callable from any thread.
void runOnMainThread(std::function<void()> task);

}  // namespace keldran::shell::gtk
