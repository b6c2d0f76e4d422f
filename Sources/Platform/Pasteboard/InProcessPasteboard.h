#pragma once

#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/Pasteboard/PasteboardContents.h"

namespace orvel {

// A pasteboard whose copies the test makes. Reads are counted so a test can tell that a
// caller asked only for what it needed.
class InProcessPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    using Pasteboard::Pasteboard;

    [[nodiscard]] std::int64_t changeCount() const override { return m_changeCount; }
    [[nodiscard]] QStringList types() const override {
        return m_unreadable ? QStringList() : m_contents.types();
    }
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override;

    // This process's own copy: recorded in writes() and counted like any copy.
    void write(const PasteboardContents& contents) override;
    [[nodiscard]] const QList<PasteboardContents>& writes() const { return m_writes; }

    // A new copy: replaces the contents, counts a change and tells the listeners (unless the
    // pasteboard is told to stay silent, as a desktop that announces no copies would).
    void copy(PasteboardContents contents);
    // What was on the pasteboard before it began counting: there, but neither counted nor
    // announced.
    void setFoundContents(PasteboardContents contents) { m_contents = std::move(contents); }
    void setAnnouncesCopies(bool announces) { m_announcesCopies = announces; }
    // Says that every copy is announced (a desktop that notifies of each new clipboard owner);
    // false at first, as for a desktop whose announcements may miss a copy.
    void setAnnouncesEveryCopy(bool every) { m_announcesEveryCopy = every; }
    [[nodiscard]] bool announcesEveryCopy() const override {
        return m_announcesCopies && m_announcesEveryCopy;
    }
    // A desktop whose other applications' copies never reach the process (true at first).
    void setSeesOtherApplicationsCopies(bool sees) { m_seesOthers = sees; }
    [[nodiscard]] bool seesOtherApplicationsCopies() const override { return m_seesOthers; }
    // A desktop whose Wayland windows' copies arrive only later (false at first).
    void setHearsWaylandCopiesLate(bool late) { m_hearsWaylandCopiesLate = late; }
    [[nodiscard]] bool hearsWaylandCopiesLate() const override { return m_hearsWaylandCopiesLate; }
    // A desktop whose compositor clipboard stopped serving (false at first); tells the listeners.
    void setLostCompositorClipboard(bool lost) {
        m_lostCompositorClipboard = lost;
        emit routeChanged();
    }
    [[nodiscard]] bool lostCompositorClipboard() const override {
        return m_lostCompositorClipboard;
    }
    // Where the following copies were made (unknown at first).
    void setCopyOrigin(CopyOrigin origin) { m_copyOrigin = origin; }
    [[nodiscard]] CopyOrigin copyOrigin() const override { return m_copyOrigin; }
    // An owner that does not answer in time: the copy is there, but reading it gives nothing.
    void setUnreadable(bool unreadable) { m_unreadable = unreadable; }
    [[nodiscard]] const PasteboardContents& contents() const { return m_contents; }
    // The MIME types read with data() since the last copy, in the order asked.
    [[nodiscard]] const QStringList& readTypes() const { return m_readTypes; }

private:
    PasteboardContents m_contents;
    std::int64_t m_changeCount = 0;
    bool m_announcesCopies = true;
    bool m_announcesEveryCopy = false;
    bool m_seesOthers = true;
    bool m_hearsWaylandCopiesLate = false;
    bool m_lostCompositorClipboard = false;
    CopyOrigin m_copyOrigin = CopyOrigin::unknown;
    bool m_unreadable = false;
    mutable QStringList m_readTypes;
    QList<PasteboardContents> m_writes;
};

} // namespace orvel
