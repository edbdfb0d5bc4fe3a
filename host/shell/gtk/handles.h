/*
 * Names owning handles for the GLib, libsoup and WebKitGTK types the shell uses. Each handle is
 * paired with the function that drops its reference or frees it, so the object is released when
 * the handle goes out of scope.
 */
#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "common/unique_handle.h"

namespace keldran::shell::gtk {

using common::UniqueHandle;

// g_object_unref as a plain function, so GObjectPtr can name one release for every GObject type.
inline void releaseObject(gpointer object) { g_object_unref(object); }

template <typename T>
using GObjectPtr = UniqueHandle<T, releaseObject>;

using GBytesPtr = UniqueHandle<GBytes, g_bytes_unref>;
using GUriPtr = UniqueHandle<GUri, g_uri_unref>;
using GCharPtr = UniqueHandle<gchar, g_free>;
using SoupHeadersPtr = UniqueHandle<SoupMessageHeaders, soup_message_headers_unref>;
using GSettingsSchemaPtr = UniqueHandle<GSettingsSchema, g_settings_schema_unref>;
using ApplicationInfoPtr = UniqueHandle<WebKitApplicationInfo, webkit_application_info_unref>;
using UserScriptPtr = UniqueHandle<WebKitUserScript, webkit_user_script_unref>;

// A new reference to an object the caller does not own.
template <typename T>
GObjectPtr<T> retain(T* object) {
  // The added reference belongs to the handle; the original holder keeps its own.
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace keldran::shell::gtk
