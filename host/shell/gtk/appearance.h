#pragma once

namespace keldran::shell::gtk {

// Makes GTK, and with it the page's prefers-color-scheme, follow the desktop's light or
// dark preference, now and when it changes.
void followDesktopColorScheme();

}  // namespace keldran::shell::gtk
