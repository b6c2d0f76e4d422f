#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace orvel {

// The user's answer to the takeover. What each answer does is the alert coordinator's.
class OverlayAction {
public:
    enum class Kind { join, choose, snooze, dismiss, skipToday, fixCamera };

    struct Join {
        DetectedLink link;
        friend bool operator==(const Join&, const Join&) = default;
    };
    // Several links: the user picks one of the join buttons.
    struct Choose {
        friend bool operator==(const Choose&, const Choose&) = default;
    };
    // Show the takeover again after this many seconds.
    struct Snooze {
        double seconds = 0;
        friend bool operator==(const Snooze&, const Snooze&) = default;
    };
    struct Dismiss {
        friend bool operator==(const Dismiss&, const Dismiss&) = default;
    };
    struct SkipToday {
        friend bool operator==(const SkipToday&, const SkipToday&) = default;
    };
    struct FixCamera {
        friend bool operator==(const FixCamera&, const FixCamera&) = default;
    };
    using Value = std::variant<Join, Choose, Snooze, Dismiss, SkipToday, FixCamera>;

    static OverlayAction join(DetectedLink link) { return OverlayAction(Join{std::move(link)}); }
    static OverlayAction choose() { return OverlayAction(Choose{}); }
    static OverlayAction snooze(double seconds) { return OverlayAction(Snooze{seconds}); }
    static OverlayAction dismiss() { return OverlayAction(Dismiss{}); }
    static OverlayAction skipToday() { return OverlayAction(SkipToday{}); }
    static OverlayAction fixCamera() { return OverlayAction(FixCamera{}); }

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(m_value.index()); }
    [[nodiscard]] const Value& value() const { return m_value; }
    // The link of a `join`, nullptr for every other case.
    [[nodiscard]] const DetectedLink* joinLink() const;
    // The interval of a `snooze`.
    [[nodiscard]] std::optional<double> snoozeSeconds() const;

    friend bool operator==(const OverlayAction&, const OverlayAction&) = default;

private:
    explicit OverlayAction(Value value)
        : m_value(std::move(value)) {}
    Value m_value;
};

std::size_t qHash(const OverlayAction& action, std::size_t seed = 0);

// Whether microphone, sound and camera are ready for the meeting.
struct OverlayReadiness {
    // The microphone is not muted; none when the sound server cannot be asked.
    std::optional<bool> microphone;
    // The sound output is audible; none when the sound server cannot be asked.
    std::optional<bool> audio;
    // A camera is in use.
    bool camera = false;
    // Microphone and sound are being read and have not been read before: a row without a value
    // says that it is being read, not that nobody can tell.
    bool isReading = false;

    // When nothing is known: no claim about microphone and sound, and no camera in use.
    static constexpr OverlayReadiness unknown() { return {std::nullopt, std::nullopt, false}; }

    friend bool operator==(const OverlayReadiness&, const OverlayReadiness&) = default;
};

std::size_t qHash(const OverlayReadiness& readiness, std::size_t seed = 0);

// Everything the takeover shows about one meeting, formatted once when it is shown.
struct OverlayContent {
    QString eventID;
    QString title;
    // Where the meeting stands relative to the moment the content was built (the view follows
    // the clock with overlayHeadline).
    QString headline;
    QString timeRange;
    // Time range, service and attendee count in one line.
    QString metaLine;
    QList<MeetingAttendee> attendees;
    std::optional<QString> responseSummary;
    std::optional<QString> agenda;
    // The meeting after this one, when it had not started yet; the view drops it once it starts.
    std::optional<QString> upNext;
    std::optional<Date> upNextStart;
    Date start;
    QList<DetectedLink> joinableLinks;
    // Return and Space answer with it when it is a `join`.
    OverlayAction primaryAction = OverlayAction::dismiss();
    // The camera row, when no camera is in use, offers to open the desktop's camera settings;
    // where there are none to open it is a plain row.
    bool offersCameraSettings = false;

    OverlayContent() = default;
    // Fills every field from the meeting, its links (in detection order), the current time and
    // the meeting after it. Reads the current locale and the module's string table.
    OverlayContent(const MeetingEvent& event, const QList<DetectedLink>& links, Date now,
                   const std::optional<MeetingEvent>& next);

    friend bool operator==(const OverlayContent& lhs, const OverlayContent& rhs);
};

std::size_t qHash(const OverlayContent& content, std::size_t seed = 0);

// Where a meeting starting at `start` stands at `now`: "Şimdi başlıyor" within a second of its
// start, "Başlamasına" before, "Başladı" after. Localized.
[[nodiscard]] QString overlayHeadline(Date start, Date now);

// Up to `lineLimit` usable lines of the notes, joined by line feeds: lines holding an address
// ("://") and lines without a letter or digit are left out. None when nothing usable remains.
[[nodiscard]] std::optional<QString> overlayAgendaExcerpt(const std::optional<QString>& notes,
                                                          int lineLimit);

// "15:30 · Sprint planlama" for the meeting after this one; none without one.
[[nodiscard]] std::optional<QString> overlayUpNextSummary(const std::optional<MeetingEvent>& next);

} // namespace orvel

template <> struct std::hash<orvel::OverlayAction> {
    std::size_t operator()(const orvel::OverlayAction& value) const { return orvel::qHash(value); }
};
template <> struct std::hash<orvel::OverlayReadiness> {
    std::size_t operator()(const orvel::OverlayReadiness& value) const {
        return orvel::qHash(value);
    }
};
template <> struct std::hash<orvel::OverlayContent> {
    std::size_t operator()(const orvel::OverlayContent& value) const { return orvel::qHash(value); }
};
