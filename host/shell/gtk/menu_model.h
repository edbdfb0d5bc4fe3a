#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/menu.h"

namespace keldran::shell::gtk {

// The application menu bar with one action per item. Setting a new menu removes the
// actions of the one before.
class MenuBar {
 public:
  void install(GtkApplication* application, const Menu& menu);

 private:
  std::vector<std::string> actionNames_;
  std::deque<MenuAction> actions_;
};

}  // namespace keldran::shell::gtk
