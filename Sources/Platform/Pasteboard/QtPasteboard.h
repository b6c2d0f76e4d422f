#pragma once

#include "Platform/Pasteboard/Pasteboard.h"

namespace orvel {

// The desktop's clipboard through QClipboard (X11 selections on xcb, the data-control protocol
// under Wayland). Needs a QGuiApplication; lives on its thread.
class QtPasteboard final : public Pasteboard {
    Q_OBJECT

public:
    explicit QtPasteboard(QObject* parent = nullptr);

    [[nodiscard]] std::int64_t changeCount() const override { return m_changeCount; }
    [[nodiscard]] QStringList types() const override;
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override;
    // Hands QClipboard a new MIME container; this process then owns the selection and serves it.
    void write(const PasteboardContents& contents) override;
    // Only on X11 (Qt's xcb platform), where the selection's owner changes are announced to every
    // client; on Wayland a client sees the clipboard only while it has the keyboard, and the
    // offscreen platform's clipboard is the process's own.
    [[nodiscard]] bool seesOtherApplicationsCopies() const override;

private:
    std::int64_t m_changeCount = 0;
};

} // namespace orvel
