#pragma once

#include "OrvelCore/MetricRules.h"

#include <QList>

#include <functional>

namespace orvel {

// The optional metrics item in the tray (beside the meeting item, which StatusItemController
// runs).
class SystemStatusItemSeam {
public:
    virtual ~SystemStatusItemSeam() = default;
    virtual void setMetrics(const QList<MetricID>& metrics) = 0;
    virtual void install() = 0;
    virtual void remove() = 0;
    virtual void setOnOpenDashboard(std::function<void()> onOpenDashboard) = 0;
};

// No metrics item: installing it only logs.
class NoSystemStatusItem final : public SystemStatusItemSeam {
public:
    void setMetrics(const QList<MetricID>&) override {}
    void install() override;
    void remove() override {}
    void setOnOpenDashboard(std::function<void()>) override {}
};

} // namespace orvel
