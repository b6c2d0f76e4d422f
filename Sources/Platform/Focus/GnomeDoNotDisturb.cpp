// GIO first: Qt's "signals" keyword would break its headers.
#include <gio/gio.h>

#include "Platform/Focus/GnomeDoNotDisturb.h"

#include <QList>

#include <algorithm>

namespace orvel {

namespace {
constexpr const char* schemaID = "org.gnome.desktop.notifications";
constexpr const char* key = "show-banners";
} // namespace

bool isGnomeDesktop(const QByteArray& currentDesktop) {
    const QList<QByteArray> desktops = currentDesktop.split(':');
    return std::any_of(desktops.begin(), desktops.end(), [](const QByteArray& desktop) {
        return desktop.trimmed().compare("GNOME", Qt::CaseInsensitive) == 0;
    });
}

std::unique_ptr<GnomeDoNotDisturb> GnomeDoNotDisturb::create(GSettingsBackend* backend,
                                                             QObject* parent) {
    // Opening a schema that is not installed aborts the process, so it is looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return nullptr;
    }
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaID, TRUE);
    if (schema == nullptr) {
        return nullptr;
    }
    const bool hasKey = g_settings_schema_has_key(schema, key) != FALSE;
    GSettings* settings = hasKey ? g_settings_new_full(schema, backend, nullptr) : nullptr;
    g_settings_schema_unref(schema);
    if (settings == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<GnomeDoNotDisturb>(new GnomeDoNotDisturb(settings, parent));
}

GnomeDoNotDisturb::GnomeDoNotDisturb(GSettings* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    m_handler = g_signal_connect(m_settings, "changed::show-banners",
                                 G_CALLBACK(&GnomeDoNotDisturb::onChanged), this);
    // GSettings announces changes only of keys read since a handler was connected.
    static_cast<void>(isOn());
}

GnomeDoNotDisturb::~GnomeDoNotDisturb() {
    g_signal_handler_disconnect(m_settings, m_handler);
    g_object_unref(m_settings);
}

bool GnomeDoNotDisturb::isOn() const {
    return g_settings_get_boolean(m_settings, key) == FALSE;
}

void GnomeDoNotDisturb::onChanged(GSettings*, char*, void* self) {
    emit static_cast<GnomeDoNotDisturb*>(self)->changed();
}

} // namespace orvel
