#pragma once

#include <QObject>

namespace orvel {

// The update check as the settings window's About tab sees it: whether a check may start now
// (the button is disabled while it may not) and starting one. The application implements it
// over its update framework. Interface thread only.
class SoftwareUpdating : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;
    virtual void checkForUpdates() = 0;

signals:
    // Emitted only when the value changes.
    void canCheckForUpdatesChanged();
};

} // namespace orvel
