#pragma once

#include <memory>

struct _GSettingsBackend;

namespace orvel::testsupport {

// GNOME's notification settings in an in-memory settings store of the test's own, so that the
// desktop's real setting is neither read nor changed. Kept apart from the tests because GIO's
// headers cannot follow Qt's keywords.
class MemoryNotificationSettings final {
public:
    // None where GNOME's notification settings are not installed.
    [[nodiscard]] static std::unique_ptr<MemoryNotificationSettings> create();
    ~MemoryNotificationSettings();

    [[nodiscard]] _GSettingsBackend* backend() const { return m_backend; }
    void setShowBanners(bool show);

private:
    MemoryNotificationSettings(_GSettingsBackend* backend, void* writer);

    _GSettingsBackend* m_backend;
    void* m_writer;
};

} // namespace orvel::testsupport
