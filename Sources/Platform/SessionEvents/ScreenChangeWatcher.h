#pragma once

#include <QObject>

#include <functional>

class QScreen;

namespace orvel {

// Tells when the screens change: one added or removed, a new primary screen, or a screen's
// geometry, work area or resolution. Qt reports one change of the display set-up as a burst of
// signals; the burst is delivered as one change, after the event loop has handled it.
class ScreenChangeWatcher final : public QObject {
    Q_OBJECT
public:
    // Does nothing without a QGuiApplication.
    explicit ScreenChangeWatcher(std::function<void()> onChange, QObject* parent = nullptr);

private:
    void watch(QScreen* screen);
    void noteChange();

    std::function<void()> m_onChange;
    bool m_pending = false;
};

} // namespace orvel
