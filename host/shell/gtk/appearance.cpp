#include "shell/gtk/appearance.h"

#include <gtk/gtk.h>

#include <cstring>

#include "shell/gtk/handles.h"

namespace keldran::shell::gtk {

namespace {

constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";

void applyColorScheme(GSettings* settings, const char*, gpointer) {
  GCharPtr scheme(g_settings_get_string(settings, "color-scheme"));
  gboolean dark = std::strcmp(scheme.get(), "prefer-dark") == 0;
  // Setting it, even to the value it has, makes GTK load its theme again: tens of
  // milliseconds on the main thread while the window starts.
  gboolean current = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &current, nullptr);
  if (dark != current) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

}  // namespace

void followDesktopColorScheme() {
  // Without the desktop's schema (no GNOME settings installed) GTK's own theme rules.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) return;
  GSettingsSchemaPtr schema(g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE));
  if (!schema || !g_settings_schema_has_key(schema.get(), "color-scheme")) return;
  // Lives for the whole process so the change signal keeps arriving.
  static GObjectPtr<GSettings> settings(g_settings_new(kInterfaceSchema));
  applyColorScheme(settings.get(), nullptr, nullptr);
  g_signal_connect(settings.get(), "changed::color-scheme", G_CALLBACK(applyColorScheme), nullptr);
}

}  // namespace keldran::shell::gtk
