#pragma once

#include "DictationKit/DictationEngine.h"
#include "NotchKit/NotchModule.h"
#include "OrvelBase/Scheduler.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// Dictation as a tool of the notch: a click on its tile collapses the notch and starts
// listening; the next click stops, and the text is pasted into the application in front or
// left on the clipboard. While the engine listens a recording glyph sits beside the calm notch;
// when a dictation ends or cannot start, the outcome shows in the hint band for three seconds.
class DictationModule : public NotchModule {
    Q_OBJECT

public:
    static constexpr TimeInterval eventDuration = 3;

    DictationModule(DictationEngine::Services services, Scheduler& scheduler,
                    QObject* parent = nullptr);
    ~DictationModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    // Listening starts only from the tile.
    void activate() override {}
    // Ends a dictation under way, or a start still preparing, and drops its text.
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    // Collapses the notch, then toggles.
    void activateTool(NotchController& controller) override;
    [[nodiscard]] bool opensOwnWindow() const override { return true; }

    [[nodiscard]] DictationEngine& engine() const { return *m_engine; }
    // Stops and delivers while listening; otherwise starts. A click while a start is still
    // preparing, or while a stop is still delivering, is ignored.
    void toggle();

private:
    void onEngineChanged();
    void emitEvent(const QString& eventID);
    // Asks the recogniser whether it serves the engine's language, for the tile to say so before
    // the user tries.
    void checkLocale();

    std::unique_ptr<DictationEngine> m_engine;
    Scheduler& m_scheduler;
    QString m_displayName;
    // Whether the recogniser serves the engine's language; unknown until it answers.
    std::optional<bool> m_localeSupported;
    // The take-backs of events: each clears whatever is pending when it runs.
    std::vector<TaskHandle> m_clears;
};

} // namespace orvel
