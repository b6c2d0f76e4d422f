#pragma once

// Every system symbol name the interface draws, by screen. A name added to the interface goes
// here (and into the symbol table) in the same change.
inline constexpr const char* kInterfaceSymbolNames[] = {
    // menu-bar countdown and metrics
    "circle", "circle.fill", "record.circle", "exclamationmark.triangle", "cpu", "memorychip",
    "internaldrive", "battery.100", "square.stack.3d.up", "arrow.up.arrow.down",
    // menu panel and takeover
    "arrow.up.right", "video.fill", "clock.arrow.circlepath", "exclamationmark.2",
    "checkmark.circle", "mic.fill", "mic.slash.fill", "speaker.wave.2.fill", "speaker.slash.fill",
    "video.slash.fill", "rectangle.portrait.and.arrow.right", "arrow.up.forward.app", "sparkles",
    // notch chrome and modules
    "gearshape", "xmark", "chevron.left", "line.3.vertical", "chevron.left.2", "chevron.right.2",
    "cup.and.saucer.fill", "checkmark", "stop.fill", "camera.viewfinder", "checkmark.circle.fill",
    "exclamationmark.triangle.fill", "text.viewfinder", "waveform", "moon", "moon.fill",
    "checkmark.shield", "eye.slash", "hand.raised", "laptopcomputer", "iphone", "headphones",
    "keyboard", "computermouse", "dot.radiowaves.right", "macbook", "sun.max",
    "macbook.and.iphone", "arrow.down.circle", "trash.slash", "menubar.rectangle",
    "rectangle.split.2x1", "list.clipboard", "bell.badge", "bell.fill", "bell.slash", "bolt.fill",
    "music.note", "music.note.list", "backward.fill", "playpause.fill", "pause.fill",
    "play.fill", "forward.fill", "hifispeaker", "lock", "speaker.fill", "speaker.wave.1.fill",
    "speaker.wave.3.fill", "sun.min.fill", "sun.max.fill", "keyboard.badge.ellipsis", "power",
    "arrow.up", "arrow.down", "paperclip", "tray.full.fill", "tray.and.arrow.down.fill",
    "xmark.circle.fill", "tray", "timer", "timer.circle.fill", "plus", "minus", "flame",
    "rectangle.lefthalf.filled", "rectangle.righthalf.filled", "rectangle.tophalf.filled",
    "rectangle.bottomhalf.filled", "rectangle.fill", "rectangle.center.inset.filled",
    // system monitor and battery
    "gauge.with.dots.needle.bottom.50percent", "bolt.slash", "battery.100percent.bolt",
    "battery.0percent", "battery.25percent", "battery.50percent", "battery.75percent",
    "battery.100percent",
    // clipboard
    "pin.fill", "text.alignleft", "paintpalette", "link", "doc", "photo", "magnifyingglass",
    "doc.on.clipboard",
    // force delete
    "lock.trianglebadge.exclamationmark", "arrow.down.doc", "arrow.triangle.2.circlepath",
    "hand.raised.fill", "chevron.up", "chevron.down", "checkmark.square.fill", "square",
    // settings and onboarding
    "calendar", "bell", "rectangle.topthird.inset.filled", "square.grid.2x2", "cup.and.saucer",
    "command", "wand.and.stars", "info.circle", "calendar.badge.exclamationmark",
    "bell.and.waves.left.and.right", "waveform.slash", "person.fill.xmark",
    "envelope.badge.shield.half.filled", "lock.shield", "minus.circle.fill",
};
