#pragma once

// A notch module whose every answer a test sets, and which records its activations. Any suite
// can use it: include "NotchKitTests/FakeNotchModule.h" and link NotchKit.

#include "NotchKit/NotchModule.h"
#include "OrvelBase/InterfaceThread.h"

#include <QLabel>
#include <QString>

#include <optional>

namespace orvel::notchtest {

// Without Q_OBJECT on purpose: it needs no meta-object of its own, so a suite uses it by
// including this header alone.
class FakeNotchModule final : public NotchModule {
public:
    explicit FakeNotchModule(QString id, bool isEnabled = true, QObject* parent = nullptr)
        : NotchModule(isEnabled, parent)
        , m_id(std::move(id))
        , m_displayName(m_id) {}

    [[nodiscard]] QString id() const override { return m_id; }
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override {
        assertInterfaceThread();
        ++activations;
    }
    void deactivate() override {
        assertInterfaceThread();
        ++deactivations;
    }

    // The observed state, through the contract's notifying setters.
    using NotchModule::setGlyph;
    using NotchModule::setPendingEvent;
    using NotchModule::setWantsAttention;

    [[nodiscard]] NotchPlacement expandedPlacement() const override { return placement; }
    [[nodiscard]] int expandedOrder() const override { return order; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override { return paneSize; }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override {
        return tool;
    }
    [[nodiscard]] QString toolMeta() const override { return meta; }
    [[nodiscard]] bool opensOwnWindow() const override { return ownWindow; }

    void activateTool(NotchController& controller) override {
        assertInterfaceThread();
        ++toolActivations;
        NotchModule::activateTool(controller);
    }

    // With a text, the expanded view is a label showing it (the chrome row's controls).
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override {
        assertInterfaceThread();
        if (!expandedText) {
            return NotchModule::expandedView(parent);
        }
        auto* label = new QLabel(*expandedText, parent);
        label->setObjectName(QStringLiteral("expanded.") + m_id);
        label->setStyleSheet(QStringLiteral("color: #e4ded2; background: transparent;"));
        return label;
    }

    // Changes a reading that is not stored by the contract, and says so.
    void setMeta(const QString& text) {
        assertInterfaceThread();
        meta = text;
        notifyChanged();
    }

    NotchPlacement placement = NotchPlacement::band;
    int order = defaultExpandedOrder;
    std::optional<QSizeF> paneSize;
    std::optional<NotchToolDescriptor> tool;
    QString meta;
    bool ownWindow = false;
    std::optional<QString> expandedText;

    int activations = 0;
    int deactivations = 0;
    int toolActivations = 0;

private:
    QString m_id;
    QString m_displayName;
};

} // namespace orvel::notchtest
