/*
 * Hands work to the GLib main loop by boxing it on the heap as an idle source that runs once.
 */
#include "shell/gtk/main_thread.h"

#include <glib.h>

#include <memory>

namespace keldran::shell::gtk {

using Task = std::function<void()>;

void runOnMainThread(Task task) {
  auto boxed = std::make_unique<Task>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        // Removing the source after one call lets the destroy notify free the box.
        return G_SOURCE_REMOVE;
      },
      boxed.release(), [](gpointer data) { std::unique_ptr<Task>(static_cast<Task*>(data)); });
}

}  // namespace keldran::shell::gtk
