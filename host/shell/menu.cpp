/*
 * Appends items and submenus; the deque keeps returned Submenu references valid as more are added.
 */
#include "shell/menu.h"

namespace keldran::shell {

Submenu& Submenu::addItem(std::string label, MenuAction onClick) {
  items_.push_back({std::move(label), std::move(onClick)});
  return *this;
}

Submenu& Menu::addSubmenu(std::string label) { return submenus_.emplace_back(std::move(label)); }

}  // namespace keldran::shell
