#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace orvel {

// What a clip holds. The case order is the kinds' ordering.
enum class ClipKind { text, color, link, file, image };

template <> struct EnumCases<ClipKind> {
    static constexpr std::array all{ClipKind::text, ClipKind::color, ClipKind::link, ClipKind::file,
                                    ClipKind::image};
    static constexpr std::string_view raw(ClipKind kind) {
        switch (kind) {
        case ClipKind::text:
            return "text";
        case ClipKind::color:
            return "color";
        case ClipKind::link:
            return "link";
        case ClipKind::file:
            return "file";
        case ClipKind::image:
            return "image";
        }
        return "text";
    }
};

// The symbol the views draw for a kind.
[[nodiscard]] QString systemImage(ClipKind kind);

// A clip's texts in their search form (`clipboardFolded`), with the texts they were folded from
// (shared with the clip's own, so a copy whose text was changed afterwards is told apart).
struct ClipSearchFolds {
    QString preview;
    std::optional<QString> inlineText;
    QString foldedPreview;
    std::optional<QString> foldedInline;
};

// One recorded clip. Only pinboardID changes after the clip is made.
struct ClipItem {
    QUuid id;
    ClipKind kind = ClipKind::text;
    QString preview;
    std::optional<QString> payloadFile;
    std::optional<QString> inlineText;
    std::optional<QString> sourceBundleID;
    std::optional<QString> sourceAppName;
    Date copiedAt;
    std::optional<QUuid> pinboardID;
    std::int64_t byteCount = 0;
    // The search form of the texts, made once where the clip is recorded or read from the store
    // (off the interface thread: folding a text of megabytes takes tens of milliseconds) and
    // shared by every copy of the clip; none for a clip made elsewhere, which the search folds
    // itself. Not part of the clip's value: neither compared nor hashed.
    std::shared_ptr<const ClipSearchFolds> searchFolds;

    [[nodiscard]] bool isPinned() const { return pinboardID.has_value(); }

    // Texts compare by canonical equivalence.
    friend bool operator==(const ClipItem& lhs, const ClipItem& rhs);
};

// A named, coloured shelf for clips.
struct Pinboard {
    QUuid id;
    QString name;
    // Red, green, blue and alpha; neither their count nor their range is checked.
    QList<double> colorRGBA;
    std::int64_t order = 0;

    friend bool operator==(const Pinboard& lhs, const Pinboard& rhs);
};

std::size_t qHash(const ClipItem& item, std::size_t seed = 0) noexcept;
std::size_t qHash(const Pinboard& pinboard, std::size_t seed = 0) noexcept;

// The canonical upper-case text of a UUID (36 characters with hyphens), the name of a clip's
// payload file.
[[nodiscard]] QString upperCaseUuidText(const QUuid& id);

} // namespace orvel

template <> struct std::hash<orvel::ClipItem> {
    std::size_t operator()(const orvel::ClipItem& item) const noexcept {
        return orvel::qHash(item);
    }
};
template <> struct std::hash<orvel::Pinboard> {
    std::size_t operator()(const orvel::Pinboard& pinboard) const noexcept {
        return orvel::qHash(pinboard);
    }
};
