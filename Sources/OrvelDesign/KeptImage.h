#pragma once

#include <QImage>

namespace orvel {

// A painted image that is kept (a tray icon, held until the next one), without the paint engine
// Qt keeps inside it: the first painter on an image makes a raster engine that lives as long as
// the image's pixels do, with its stroker's, outline mapper's and rasterizer's buffers, tens of
// KiB beside an icon of a few. The pixels are copied into data of their own and the painted data
// goes, with its engine. Pass the painted image as a temporary or moved, so that nothing else
// holds the painted data.
[[nodiscard]] inline QImage ovImageToKeep(QImage painted) {
    return painted.copy();
}

} // namespace orvel
