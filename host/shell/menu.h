#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace keldran::shell {

// Click actions run on the main thread; long work belongs on a task of its own.
using MenuAction = std::function<void()>;

struct MenuItem {
  std::string label;
  MenuAction onClick;
};

class Submenu {
 public:
  explicit Submenu(std::string label) : label_(std::move(label)) {}

  Submenu& addItem(std::string label, MenuAction onClick);

  const std::string& label() const { return label_; }
  const std::vector<MenuItem>& items() const { return items_; }

 private:
  std::string label_;
  std::vector<MenuItem> items_;
};

// The application menu: a row of submenus, each a list of items.
class Menu {
 public:
  // The reference stays valid while the menu lives.
  Submenu& addSubmenu(std::string label);

  const std::deque<Submenu>& submenus() const { return submenus_; }

 private:
  std::deque<Submenu> submenus_;
};

}  // namespace keldran::shell
