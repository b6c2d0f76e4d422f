#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

namespace orvel {

// What one copy put on a pasteboard: every format it offers, as a MIME type and its bytes, in
// the order offered. The same value serves for reading what is there and for what is written.
struct PasteboardContents {
    struct Format {
        QString mimeType;
        QByteArray data;
        friend bool operator==(const Format&, const Format&) = default;
    };
    QList<Format> formats;

    [[nodiscard]] QStringList types() const;
    [[nodiscard]] bool hasType(const QString& mimeType) const;
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const;
    // Replaces the bytes of an offered type, or offers the type at the end.
    void set(const QString& mimeType, const QByteArray& data);

    // Every format a MIME container offers (Qt converts the platform's names to MIME types).
    [[nodiscard]] static PasteboardContents fromMimeData(const QMimeData& mimeData);

    friend bool operator==(const PasteboardContents&, const PasteboardContents&) = default;
};

} // namespace orvel
