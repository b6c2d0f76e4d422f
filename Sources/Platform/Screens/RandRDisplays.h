#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// One RandR output as the display reading needs it.
struct RandROutput {
    // The output's name ("eDP-1", "HDMI-1").
    QString name;
    // The CRTC that scans the output out; 0 while the output shows nothing (disconnected or
    // switched off).
    std::uint32_t crtc = 0;
    // The area of the screen the CRTC shows; empty when the output has no CRTC.
    QRect area;

    friend bool operator==(const RandROutput&, const RandROutput&) = default;
};

struct DisplaySummary {
    // Active outputs that are not the built-in panel.
    int externalDisplays = 0;
    // Two active outputs show the same picture: they share a CRTC (the classic clone mode) or
    // their CRTCs show the same area of the screen (what a "same as" layout sets up).
    bool isMirroring = false;

    friend bool operator==(const DisplaySummary&, const DisplaySummary&) = default;
};

// Counts the active outputs (those with a CRTC) that are not built in, and tells whether any
// two active outputs mirror each other.
[[nodiscard]] DisplaySummary summarizeDisplays(const QList<RandROutput>& outputs);

// The outputs of the X server named by DISPLAY (or `displayName`), through its own connection,
// so that it may run on any thread. Nothing when there is no server or it has no RandR 1.3.
[[nodiscard]] std::optional<QList<RandROutput>>
readRandROutputs(const QByteArray& displayName = {});

} // namespace orvel
