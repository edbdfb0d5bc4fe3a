/*
 * Builds the GTK application menu bar from a Menu. Each item becomes an app action named by its
 * position, and that action's activation calls the item's callback.
 */
#include "shell/gtk/menu_model.h"

#include "shell/gtk/handles.h"

namespace keldran::shell::gtk {

namespace {

void onActivate(GSimpleAction*, GVariant*, gpointer action) {
  const auto& run = *static_cast<const MenuAction*>(action);
  if (run) run();
}

}  // namespace

void MenuBar::install(GtkApplication* application, const Menu& menu) {
  // Drops the previous install's actions, so names can start again from menu-item-0.
  for (const auto& name : actionNames_) g_action_map_remove_action(G_ACTION_MAP(application), name.c_str());
  actionNames_.clear();
  actions_.clear();

  GObjectPtr<GMenu> bar(g_menu_new());
  for (const auto& submenu : menu.submenus()) {
    GObjectPtr<GMenu> entries(g_menu_new());
    for (const auto& item : submenu.items()) {
      // Numbers count up across all submenus; the third item overall is menu-item-2.
      auto name = "menu-item-" + std::to_string(actionNames_.size());
      GObjectPtr<GSimpleAction> action(g_simple_action_new(name.c_str(), nullptr));
      // actions_ is a deque, so emplace_back leaves earlier elements in place and the pointers
      // handed to signals stay valid.
      g_signal_connect(action.get(), "activate", G_CALLBACK(onActivate), &actions_.emplace_back(item.onClick));
      g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
      g_menu_append(entries.get(), item.label.c_str(), ("app." + name).c_str());
      actionNames_.push_back(std::move(name));
    }
    g_menu_append_submenu(bar.get(), submenu.label().c_str(), G_MENU_MODEL(entries.get()));
  }
  gtk_application_set_menubar(application, G_MENU_MODEL(bar.get()));
}

}  // namespace keldran::shell::gtk
