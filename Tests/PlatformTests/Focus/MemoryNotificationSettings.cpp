/*
 * Builds a settings object on an in-memory backend, so that a reader given the same backend sees
 * what the test writes. The macro has to stand before the includes, because gsettingsbackend.h
 * refuses to compile without it.
 */
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "MemoryNotificationSettings.h"

namespace orvel::testsupport {

std::unique_ptr<MemoryNotificationSettings> MemoryNotificationSettings::create() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.notifications", TRUE)
               : nullptr;
    // The lookup gives null for a schema that is not installed, where g_settings_new would end the
    // program.
    if (schema == nullptr) {
        return nullptr;
    }
    GSettingsBackend* backend = g_memory_settings_backend_new();
    GSettings* writer = g_settings_new_full(schema, backend, nullptr);
    // The settings object keeps its own reference to the schema, so the one from the lookup is
    // given back.
    g_settings_schema_unref(schema);
    return std::unique_ptr<MemoryNotificationSettings>(
        new MemoryNotificationSettings(backend, writer));
}

MemoryNotificationSettings::MemoryNotificationSettings(GSettingsBackend* backend, void* writer)
    : m_backend(backend)
    , m_writer(writer) {}

// Gives back the two references taken in create.
MemoryNotificationSettings::~MemoryNotificationSettings() {
    g_object_unref(m_writer);
    g_object_unref(m_backend);
}

void MemoryNotificationSettings::setShowBanners(bool show) {
    g_settings_set_boolean(static_cast<GSettings*>(m_writer), "show-banners", show ? TRUE : FALSE);
}

} // namespace orvel::testsupport
