#pragma once

#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/MetricRules.h"
#include "SystemMetrics/MetricReadings.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvel {

// The short texts the notch, the dashboard, the summary card and the tray item show for metric
// values. Language-dependent numbers use the interface locale (digit grouping and the decimal
// separator) and round halves to even; percentages are plain digits. A value that is absent,
// not a number, infinite or out of its range reads as `missing()`, never as a made-up figure.
namespace MetricFormat {

// "—" (U+2014): the text of a value that is not there.
[[nodiscard]] const QString& missing();

// A fraction as a whole percentage, halves away from zero: 0.125 → "13%", −0.05 → "-5%".
[[nodiscard]] QString percent(std::optional<double> fraction);

// Bytes per second in decimal units: "142 KB/s" below one million, "1,0 MB/s" from it (one
// fraction digit). Negative rates are missing.
[[nodiscard]] QString rate(std::optional<double> bytesPerSecond,
                           const QLocale& locale = Locale::orvelInterface());

// A byte count in decimal gigabytes with at most one fraction digit: "18,4 GB", "412 GB". A
// negative signed count reads as 0.
[[nodiscard]] QString bytes(std::uint64_t count, const QLocale& locale = Locale::orvelInterface());
[[nodiscard]] QString bytes(std::int64_t count, const QLocale& locale = Locale::orvelInterface());

// One text per listed metric that has a compact form, in the given order: processor, memory and
// disk as their busy or used share, the battery's charge (nothing without a battery); processes
// and network give none. A metric the snapshot has no reading for gives `missing()`.
[[nodiscard]] QStringList glyphText(const QList<MetricID>& metrics,
                                    const MetricsSnapshot& snapshot);

} // namespace MetricFormat

} // namespace orvel
