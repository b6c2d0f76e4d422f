#include "Platform/Pasteboard/QtPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orvel {

namespace {

const QMimeData* currentCopy() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

} // namespace

QtPasteboard::QtPasteboard(QObject* parent)
    : Pasteboard(parent) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, [this] {
            ++m_changeCount;
            emit changed();
        });
    }
}

QStringList QtPasteboard::types() const {
    const QMimeData* copy = currentCopy();
    return copy != nullptr ? copy->formats() : QStringList{};
}

std::optional<QByteArray> QtPasteboard::data(const QString& mimeType) const {
    const QMimeData* copy = currentCopy();
    if (copy == nullptr || !copy->hasFormat(mimeType)) {
        return std::nullopt;
    }
    return copy->data(mimeType);
}

bool QtPasteboard::seesOtherApplicationsCopies() const {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

void QtPasteboard::write(const PasteboardContents& contents) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return;
    }
    auto* mimeData = new QMimeData;
    for (const PasteboardContents::Format& format : contents.formats) {
        mimeData->setData(format.mimeType, format.data);
    }
    // The clipboard takes ownership of the container.
    clipboard->setMimeData(mimeData, QClipboard::Clipboard);
}

} // namespace orvel
