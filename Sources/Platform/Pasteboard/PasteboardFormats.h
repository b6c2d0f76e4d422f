#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

// Reading one copy by MIME type: the formats it offers, and the bytes of one of them. Each read
// may be a round trip to the application that owns the copy, so callers ask only for what they
// need.
class PasteboardFormats {
public:
    virtual ~PasteboardFormats() = default;

    // The MIME types of the copy, in the order offered; empty when nothing is there.
    [[nodiscard]] virtual QStringList types() const = 0;
    // The bytes of one format of the copy; nullopt when the copy does not offer it.
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString& mimeType) const = 0;

protected:
    PasteboardFormats() = default;
    PasteboardFormats(const PasteboardFormats&) = default;
    PasteboardFormats& operator=(const PasteboardFormats&) = default;
};

} // namespace orvel
