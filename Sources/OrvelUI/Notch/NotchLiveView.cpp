/*
 * Builds the model of the meeting band from the meeting's times and the controller's state, and
 * draws it in one row: time on the left, controls on the right, an adjustable gap between them.
 * notchLiveModel makes the decisions; the widget only renders the result and passes clicks to the
 * three callbacks it was given. The constructor makes the widgets once, after which data flows one
 * way: setModel drops an equal model, stores a different one and lets apply bring the widgets to
 * it. The gap follows the controller's geometry separately, through updateGap, so a new model does
 * not touch it. A click changes nothing in the band itself; its effect shows when the next model
 * arrives.
 */
#include "OrvelUI/Notch/NotchLiveView.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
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

// Shows the state the microphone is in, not what a click would do.
QString muteSymbol(bool isMuted) {
    return isMuted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill");
}

// Symbol here and tone in exitTone hang on the same flag, so apply must set both to keep the pill
// consistent.
QString exitSymbol(bool isDestructive) {
    return isDestructive ? QStringLiteral("rectangle.portrait.and.arrow.right")
                         : QStringLiteral("arrow.up.forward.app");
}

OvPill::Tone exitTone(bool isDestructive) {
    return isDestructive ? OvPill::Tone::danger : OvPill::Tone::neutral;
}

} // namespace

// Covers the same fields as the defaulted operator==, so equal models hash alike; a field added to
// the struct belongs here too. Each optional is hashed twice, as text and as presence, because
// equality tells an empty text from none while value_or alone would give both the same input.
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
    // Any action other than leave gives a neutral exit; only the flag differs, as the title comes
    // from the action in either case.
    const bool leaves = controls.exit.action() == MeetingExitAction::leave;
    NotchLiveModel model;
    model.title = event.title;
    model.elapsed = meetingElapsedText(event.start, now);
    // Minutes below 1 leave the overrun empty, so the band shows no label for a meeting that is on
    // time: a count of 0 gives none, a count of 3 gives "3 dk aşım".
    if (const std::int64_t minutes = meetingOverrunMinutes(event.end, now); minutes >= 1) {
        model.overrun = localizedFormat(module, QStringLiteral("%lld dk aşım"), {minutes});
    }
    // A scope label takes the camera button's slot in the band, so for the system scope the button
    // stays hidden even where showsCameraButton is true.
    if (controls.mute.scope() == MuteScope::system) {
        model.scopeLabel = label(MuteScope::system);
    }
    model.showsCameraButton = controls.camera.isControllable();
    model.exitIsDestructive = leaves;
    model.exitTitle = title(controls.exit.action());
    model.isMuted = controls.muteState == MuteState::muted;
    // This flag and the next are not copies of each other: in a state that is neither muted nor
    // unmuted, the bars stay active while the microphone is not reported as known open.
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
    // The model has been moved into m_model by now, so everything below must read the member and
    // not the parameter.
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

    // Every part the band may show, made once; a model hides those it has none of.
    m_indicator = new OvSpeechIndicator(m_model.indicatorIsActive, std::nullopt, m_leading);
    leading->addWidget(m_indicator);
    m_elapsed = new NotchLabel(m_model.elapsed, Ov::Mono::l(), Ov::Paper::c100(), true, m_leading);
    leading->addWidget(m_elapsed);
    // The overrun and scope labels start empty and get their text from apply, which the
    // constructor calls once all widgets exist.
    m_overrun = new OvMonoLabel(QString(), 9, 0.14, std::nullopt, m_leading);
    leading->addWidget(m_overrun);

    // The callback is checked on each click because calling an empty std::function throws. The
    // symbol is left alone here: it changes only once a model with the new mute state comes in.
    m_mute = new OvIconButton(
        muteSymbol(m_model.isMuted), 12, 26, localized(module, QStringLiteral("Sustur")),
        [this] {
            if (m_onToggleMute) {
                m_onToggleMute();
            }
        },
        m_trailing);
    trailing->addWidget(m_mute);
    m_scope = new OvMonoLabel(QString(), 9, 0.14, Ov::Ink::c500(), m_trailing);
    trailing->addWidget(m_scope);
    m_camera = new OvIconButton(
        QStringLiteral("video.fill"), 12, 26, localized(module, QStringLiteral("Kamera")),
        [this] {
            if (m_onToggleCamera) {
                m_onToggleCamera();
            }
        },
        m_trailing);
    trailing->addWidget(m_camera);
    m_exit = new OvPill(
        m_model.exitTitle, exitSymbol(m_model.exitIsDestructive),
        exitTone(m_model.exitIsDestructive),
        [this] {
            if (m_onExit) {
                m_onExit();
            }
        },
        m_trailing);
    trailing->addWidget(m_exit);

    // The band is the receiver, so Qt ends the connection when the band is destroyed. The signal
    // reports later changes only, hence the direct call that follows for the geometry known now.
    connect(&m_controller, &NotchController::geometryChanged, this, &NotchLiveView::updateGap);
    updateGap();
    // Must come last: apply uses the widgets without checking for null.
    apply();
}

NotchLiveView::~NotchLiveView() = default;

void NotchLiveView::setModel(const NotchLiveModel& model) {
    assertInterfaceThread();
    // The comparison takes in fields the band does not draw, so a change of title alone still runs
    // apply. The elapsed text differs with each second shown, which makes the in-place update the
    // usual path.
    if (model == m_model) {
        return;
    }
    m_model = model;
    apply();
}

// The widget exists even when there is no overrun, so the answer comes from the model and not from
// the pointer. The scope label and the camera button work the same way.
OvMonoLabel* NotchLiveView::overrunLabel() const {
    return m_model.overrun ? m_overrun : nullptr;
}

OvMonoLabel* NotchLiveView::scopeLabel() const {
    return m_model.scopeLabel ? m_scope : nullptr;
}

OvIconButton* NotchLiveView::cameraButton() const {
    // The same condition decides in apply whether the button is shown; the two must change
    // together.
    return !m_model.scopeLabel && m_model.showsCameraButton ? m_camera : nullptr;
}

QString NotchLiveView::elapsedText() const {
    return m_elapsed->text();
}

int NotchLiveView::gapWidth() const {
    // The width last asked for in updateGap, not the one the row's slack has stretched the spacer
    // to.
    return m_gap->sizeHint().width();
}

void NotchLiveView::updateGap() {
    // Rounded up so that a fraction does not cut into the clearance: a notch 180.5 wide gives
    // 188.5 and so 189. The size policies are passed again because changeSize otherwise puts back
    // its defaults.
    m_gap->changeSize(int(std::ceil(notchGapWidth(m_controller.geometry()))), 0,
                      QSizePolicy::Expanding, QSizePolicy::Minimum);
    // A layout does not notice that a spacer's size has changed; without this it would go on using
    // the sizes it has cached.
    layout()->invalidate();
}

void NotchLiveView::apply() {
    m_indicator->setActive(m_model.indicatorIsActive);
    m_elapsed->setText(m_model.elapsed);
    // Without an overrun the label keeps its last text, which does no harm since setShown hides it
    // below. The colour is looked up again on each pass, from the surface the band has at that
    // moment.
    if (m_model.overrun) {
        m_overrun->setText(*m_model.overrun);
        m_overrun->setColor(OvRole::warning(ovSurface(this)));
    }
    m_mute->setSystemImage(muteSymbol(m_model.isMuted));
    if (m_model.scopeLabel) {
        m_scope->setText(*m_model.scopeLabel);
    }
    // Title, symbol and tone are set together, so that a pill that turns from leaving to bringing
    // forward does not keep part of its former look.
    m_exit->setTitle(m_model.exitTitle);
    m_exit->setSystemImage(exitSymbol(m_model.exitIsDestructive));
    m_exit->setTone(exitTone(m_model.exitIsDestructive));
    // One slot right of the mute: the scope label, else the camera button.
    setShown({{m_overrun, m_model.overrun.has_value()},
              {m_scope, m_model.scopeLabel.has_value()},
              {m_camera, !m_model.scopeLabel && m_model.showsCameraButton}});
}

} // namespace orvel
