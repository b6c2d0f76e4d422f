#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace orvel::testsupport {

// Calls `seen` with each event of `type` that `watched` receives, before `watched` handles it,
// for as long as the watch lives.
class EventWatch final : public QObject {
public:
    EventWatch(QObject* watched, QEvent::Type type, std::function<void(QEvent*)> seen)
        : m_type(type)
        , m_seen(std::move(seen)) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == m_type) {
            m_seen(event);
        }
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent*)> m_seen;
};

} // namespace orvel::testsupport
