// GIO first: Qt's "signals" keyword would break its headers.
#include <gio/gio.h>

#include "Platform/Focus/GSettingsDoNotDisturb.h"

namespace orvel {

namespace {

constexpr const char* schemaID = "org.gnome.desktop.notifications";
constexpr const char* key = "show-banners";

class GSettingsDoNotDisturb final : public GnomeDoNotDisturb {
public:
    GSettingsDoNotDisturb(GSettings* settings, OnChange onChange)
        : m_settings(settings)
        , m_onChange(std::move(onChange)) {
        m_handler = g_signal_connect(m_settings, "changed::show-banners",
                                     G_CALLBACK(&GSettingsDoNotDisturb::onChanged), this);
        // GSettings announces changes only of keys read since a handler was connected.
        static_cast<void>(isOn());
    }

    ~GSettingsDoNotDisturb() override {
        g_signal_handler_disconnect(m_settings, m_handler);
        g_object_unref(m_settings);
    }

    bool isOn() const override { return g_settings_get_boolean(m_settings, key) == FALSE; }

private:
    static void onChanged(GSettings*, char*, void* self) {
        const auto& onChange = static_cast<GSettingsDoNotDisturb*>(self)->m_onChange;
        if (onChange) {
            onChange();
        }
    }

    GSettings* m_settings;
    OnChange m_onChange;
    gulong m_handler = 0;
};

} // namespace

std::unique_ptr<GnomeDoNotDisturb> makeGSettingsDoNotDisturb(GnomeDoNotDisturb::OnChange onChange,
                                                             GSettingsBackend* backend) {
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
    return std::make_unique<GSettingsDoNotDisturb>(settings, std::move(onChange));
}

} // namespace orvel
