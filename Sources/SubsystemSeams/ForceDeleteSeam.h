#pragma once

#include <QList>
#include <QUrl>

namespace orvel {

// The force-delete window.
class ForceDeleteSeam {
public:
    virtual ~ForceDeleteSeam() = default;
    virtual void present(const QList<QUrl>& items) = 0;
};

// No force-delete window: presenting items only logs how many there were.
class NoForceDelete final : public ForceDeleteSeam {
public:
    void present(const QList<QUrl>& items) override;
};

} // namespace orvel
