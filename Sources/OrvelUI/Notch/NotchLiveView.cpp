#include "OrvelUI/Notch/NotchLiveView.h"

#include "NotchKit/NotchController.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/MeetingBand.h"
#include "OrvelDesign/Components/Controls.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Environment.h"
#include "OrvelDesign/MonoLabel.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Typography.h"
#include "OrvelUI/Notch/NotchMeetingWidgets.h"

#include <QHBoxLayout>
#include <QSpacerItem>

#include <cmath>

namespace orvel {

namespace {

const char* const module = "OrvelUI";

void clear(QWidget* row) {
    while (QLayoutItem* item = row->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

std::size_t qHash(const NotchLiveModel& model, std::size_t seed) {
    seed = ::qHash(model.title, seed);
    seed = ::qHash(model.elapsed, seed);
    seed = ::qHash(model.overrun.value_or(QString()), seed);
    seed = ::qHash(model.overrun.has_value(), seed);
    seed = ::qHash(model.scopeLabel.value_or(QString()), seed);
    seed = ::qHash(model.scopeLabel.has_value(), seed);
    seed = ::qHash(model.showsCameraButton, seed);
    seed = ::qHash(model.exitTitle, seed);
    seed = ::qHash(model.exitIsDestructive, seed);
    seed = ::qHash(model.indicatorIsActive, seed);
    seed = ::qHash(model.microphoneIsKnownOpen, seed);
    return ::qHash(model.isMuted, seed);
}

NotchLiveModel notchLiveModel(const MeetingEvent& event, const MeetingControlState& controls,
                              Date now) {
    const bool leaves = controls.exit.action() == MeetingExitAction::leave;
    NotchLiveModel model;
    model.title = event.title;
    model.elapsed = meetingElapsedText(event.start, now);
    if (const std::int64_t minutes = meetingOverrunMinutes(event.end, now); minutes >= 1) {
        model.overrun = localizedFormat(module, QStringLiteral("%lld dk aşım"), {minutes});
    }
    if (controls.mute.scope() == MuteScope::system) {
        model.scopeLabel = label(MuteScope::system);
    }
    model.showsCameraButton = controls.camera.isControllable();
    model.exitIsDestructive = leaves;
    model.exitTitle = title(controls.exit.action());
    model.isMuted = controls.muteState == MuteState::muted;
    model.indicatorIsActive = !model.isMuted;
    model.microphoneIsKnownOpen = controls.muteState == MuteState::unmuted;
    return model;
}

NotchLiveView::NotchLiveView(NotchController& controller, NotchLiveModel model,
                             std::function<void()> onToggleMute,
                             std::function<void()> onToggleCamera, std::function<void()> onExit,
                             QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_model(std::move(model))
    , m_onToggleMute(std::move(onToggleMute))
    , m_onToggleCamera(std::move(onToggleCamera))
    , m_onExit(std::move(onExit)) {
    assertInterfaceThread();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 0);
    layout->setSpacing(0);
    m_leading = new QWidget(this);
    auto* leading = new QHBoxLayout(m_leading);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->setSpacing(9);
    layout->addWidget(m_leading, 0, Qt::AlignVCenter);
    // The gap keeps the controls clear of the housing; beyond it, the row's slack.
    m_gap = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout->addSpacerItem(m_gap);
    m_trailing = new QWidget(this);
    auto* trailing = new QHBoxLayout(m_trailing);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(7);
    layout->addWidget(m_trailing, 0, Qt::AlignVCenter);
    connect(&m_controller, &NotchController::geometryChanged, this, &NotchLiveView::updateGap);
    updateGap();
    rebuild();
}

NotchLiveView::~NotchLiveView() = default;

void NotchLiveView::setModel(const NotchLiveModel& model) {
    assertInterfaceThread();
    if (model == m_model) {
        return;
    }
    const bool controlsChanged =
        model.overrun != m_model.overrun || model.scopeLabel != m_model.scopeLabel ||
        model.showsCameraButton != m_model.showsCameraButton ||
        model.exitTitle != m_model.exitTitle ||
        model.exitIsDestructive != m_model.exitIsDestructive || model.isMuted != m_model.isMuted;
    m_model = model;
    if (controlsChanged) {
        rebuild();
        return;
    }
    // A tick: the time and the bars change in place.
    m_elapsed->setText(m_model.elapsed);
    m_indicator->setActive(m_model.indicatorIsActive);
}

QString NotchLiveView::elapsedText() const {
    return m_elapsed->text();
}

int NotchLiveView::gapWidth() const {
    return m_gap->sizeHint().width();
}

void NotchLiveView::updateGap() {
    m_gap->changeSize(int(std::ceil(notchGapWidth(m_controller.geometry()))), 0,
                      QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout()->invalidate();
}

void NotchLiveView::rebuild() {
    clear(m_leading);
    clear(m_trailing);
    m_overrun = nullptr;
    m_scope = nullptr;
    m_camera = nullptr;

    auto* leading = static_cast<QHBoxLayout*>(m_leading->layout());
    m_indicator = new OvSpeechIndicator(m_model.indicatorIsActive, std::nullopt, m_leading);
    leading->addWidget(m_indicator);
    m_elapsed = new NotchLabel(m_model.elapsed, Ov::Mono::l(), Ov::Paper::c100(), true, m_leading);
    leading->addWidget(m_elapsed);
    if (m_model.overrun) {
        m_overrun =
            new OvMonoLabel(*m_model.overrun, 9, 0.14, OvRole::warning(ovSurface(this)), m_leading);
        leading->addWidget(m_overrun);
    }

    auto* trailing = static_cast<QHBoxLayout*>(m_trailing->layout());
    m_mute = new OvIconButton(
        m_model.isMuted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"), 12, 26,
        localized(module, QStringLiteral("Sustur")),
        [this] {
            if (m_onToggleMute) {
                m_onToggleMute();
            }
        },
        m_trailing);
    trailing->addWidget(m_mute);
    if (m_model.scopeLabel) {
        m_scope = new OvMonoLabel(*m_model.scopeLabel, 9, 0.14, Ov::Ink::c500(), m_trailing);
        trailing->addWidget(m_scope);
    } else if (m_model.showsCameraButton) {
        m_camera = new OvIconButton(
            QStringLiteral("video.fill"), 12, 26, localized(module, QStringLiteral("Kamera")),
            [this] {
                if (m_onToggleCamera) {
                    m_onToggleCamera();
                }
            },
            m_trailing);
        trailing->addWidget(m_camera);
    }
    m_exit = new OvPill(
        m_model.exitTitle,
        m_model.exitIsDestructive ? QStringLiteral("rectangle.portrait.and.arrow.right")
                                  : QStringLiteral("arrow.up.forward.app"),
        m_model.exitIsDestructive ? OvPill::Tone::danger : OvPill::Tone::neutral,
        [this] {
            if (m_onExit) {
                m_onExit();
            }
        },
        m_trailing);
    trailing->addWidget(m_exit);
}

} // namespace orvel
