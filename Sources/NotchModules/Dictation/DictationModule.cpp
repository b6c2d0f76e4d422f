/*
 * Turns clicks on a tile into starting and stopping a dictation engine, and shows the engine's
 * state in the notch. toggle() picks the action from that state; the engine's signals then drive
 * the glyph and the tile's text, while a delivered text or a failed start raises a timed event.
 * The views and texts read the engine when they are asked for, so the module keeps no copy of its
 * state, only whether the language is served.
 */
#include "NotchModules/Dictation/DictationModule.h"

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchPaneComponents.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelCore/Usage.h"
#include "OrvelDesign/Components/Indicators.h"
#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Typography.h"

#include <QHBoxLayout>
#include <QPointer>

namespace orvel {

namespace {
const QString dictationModuleID = QStringLiteral("dictation");
} // namespace

DictationModule::DictationModule(DictationEngine::Services services, Scheduler& scheduler,
                                 QObject* parent)
    : NotchModule(false, parent)
    , m_engine(std::make_unique<DictationEngine>(std::move(services), scheduler))
    , m_scheduler(scheduler)
    , m_displayName(localized(module, QStringLiteral("Dikte"))) {
    connect(m_engine.get(), &DictationEngine::stateChanged, this,
            &DictationModule::onEngineChanged);
    connect(m_engine.get(), &DictationEngine::localeChanged, this, &DictationModule::checkLocale);
    // The signals report only later changes, so the first state and the first language are handled
    // by hand.
    onEngineChanged();
    checkLocale();
}

void DictationModule::checkLocale() {
    // Back to unknown until the new answer comes, so the old language's answer is not applied to
    // the new one. If the language goes from A to B before A is answered, that answer finds
    // locale() at B and is dropped.
    m_localeSupported.reset();
    const QString asked = m_engine->locale();
    QPointer<DictationModule> self(this);
    m_engine->isSupported([self, asked](bool supported) {
        // An answer about a language no longer set says nothing.
        if (self && self->m_engine->locale() == asked) {
            self->m_localeSupported = supported;
            self->notifyChanged();
        }
    });
}

DictationModule::~DictationModule() = default;

QString DictationModule::id() const {
    return dictationModuleID;
}

void DictationModule::deactivate() {
    // No callback is given, so this module delivers no text and raises no event.
    m_engine->stop();
}

void DictationModule::onEngineChanged() {
    // The glyph is up only while listening: a start still preparing has none, and leaving the
    // listening state removes it.
    setGlyph(m_engine->state().isListening()
                 ? std::optional<NotchGlyph>(NotchGlyph{
                       dictationModuleID, NotchPriority::userInitiated, NotchGlyph::Side::leading})
                 : std::nullopt);
    // The tool meta and the outcome row follow the engine.
    notifyChanged();
}

void DictationModule::toggle() {
    // Comes before the listening test, so a click during a stop can neither stop a second time nor
    // start anew.
    if (m_engine->isStopping()) {
        return;
    }
    if (m_engine->state().isListening()) {
        // deliver() reports where the text went, and the event id follows that. An empty text is
        // not counted as a dictation inserted.
        m_engine->stop([this](const QString& text) {
            const DictationSink sink = m_engine->deliver(text);
            if (!text.isEmpty()) {
                Usage::send(UsageEvent::dictationInserted);
            }
            emitEvent(sink.kind == DictationSink::Kind::activeField
                          ? QStringLiteral("dictation.typed")
                          : QStringLiteral("dictation.pasteboard"));
        });
        return;
    }
    if (m_engine->state().kind == DictationState::Kind::preparing) {
        return;
    }
    Usage::send(UsageEvent::dictationStarted);
    m_engine->start([this] {
        // A start that works needs no event here, since the glyph appears through stateChanged.
        if (m_engine->state().isUnavailable()) {
            emitEvent(QStringLiteral("dictation.failed"));
        }
    });
}

void DictationModule::emitEvent(const QString& eventID) {
    setPendingEvent(NotchEvent{eventID, NotchPriority::userInitiated, eventDuration});
    std::erase_if(m_clears, [](const TaskHandle& handle) { return !handle.isPending(); });
    m_clears.push_back(m_scheduler.after(eventDuration, [this] { setPendingEvent(std::nullopt); }));
}

void DictationModule::activateTool(NotchController& controller) {
    controller.setState(NotchState::calm);
    toggle();
}

QWidget* DictationModule::glyphView(QWidget* parent) {
    auto* glyph = new QWidget(parent);
    auto* layout = new QHBoxLayout(glyph);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->setAlignment(Qt::AlignCenter);
    layout->addWidget(new OvPulseDot(6, OvOn::crimson(), glyph));
    layout->addWidget(new NotchSymbol(QStringLiteral("mic.fill"), 10, Ov::Paper::c100(),
                                      OvSymbolWeight::regular, glyph));
    glyph->setAccessibleName(localized(module, QStringLiteral("Dinliyor")));
    return glyph;
}

QWidget* DictationModule::eventView(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const DictationState& state = m_engine->state();
    // The row follows the engine's state, not the event's id, so text typed and text left on the
    // clipboard look the same. The failure is tested as well because it is dereferenced below.
    if (state.isUnavailable() && state.failure) {
        layout->addWidget(new NotchSymbol(QStringLiteral("exclamationmark.triangle.fill"), 13,
                                          OvOn::amber(), OvSymbolWeight::regular, row));
        layout->addWidget(new NotchText(state.failure->message(), Ov::UI::control(),
                                        Ov::Ink::c100(), 2, 1.0, row),
                          1, Qt::AlignVCenter);
    } else {
        layout->addStretch();
        layout->addWidget(new NotchSymbol(QStringLiteral("text.viewfinder"), 13, OvOn::green(),
                                          OvSymbolWeight::regular, row));
        // A short word, never cut.
        layout->addWidget(new NotchText(localized(module, QStringLiteral("Yazıldı")),
                                        Ov::UI::control(), Ov::Ink::c100(), 1, 1.0, row));
        layout->addStretch();
    }
    return row;
}

std::optional<NotchToolDescriptor> DictationModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("waveform");
    descriptor.tint = NotchToolTint::moss;
    descriptor.order = 80;
    return descriptor;
}

QString DictationModule::toolMeta() const {
    if (m_engine->state().isListening()) {
        return localized(module, QStringLiteral("Dinliyor — bitirmek için tekrar bas"));
    }
    // True only after a definite no: an optional without a value is not equal to false, so an
    // unanswered question falls through to the usual text. Listening is tested first and wins over
    // it.
    if (m_localeSupported == false) {
        return localized(module, QStringLiteral("Bu dilde dikte yok · dil Ayarlar'da"));
    }
    return localized(module, QStringLiteral("Cihazda · ses buluta çıkmaz"));
}

} // namespace orvel
