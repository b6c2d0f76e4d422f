#include "SystemMetrics/MetricFormat.h"

#include <cfenv>
#include <cmath>

namespace orvel::MetricFormat {

namespace {

// The whole percentage of a fraction, or none when it has no meaningful one (not a number,
// infinite, or too large for a 64-bit integer once scaled).
std::optional<std::int64_t> wholePercent(double fraction) {
    const double scaled = std::round(fraction * 100);
    // Strictly inside ±2^63, so the conversion is exact and defined.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(scaled) || scaled >= limit || scaled <= -limit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(scaled);
}

QString percentText(double fraction) {
    const std::optional<std::int64_t> whole = wholePercent(fraction);
    if (!whole) {
        return missing();
    }
    return QString::number(*whole) + QLatin1Char('%');
}

// `value` with between `minimumDigits` and `maximumDigits` fraction digits, rounded half to
// even at the last digit, in the locale's decimal style.
QString decimal(double value, int minimumDigits, int maximumDigits, const QLocale& locale) {
    double scale = std::pow(10.0, maximumDigits);
    // nearbyint follows the current rounding mode, which is to-nearest-even by default; the
    // mode is pinned here so that nothing else in the process can change the outcome.
    const int previousMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double units = std::nearbyint(value * scale);
    std::fesetround(previousMode);
    // Trailing zero digits beyond the minimum are dropped.
    int digits = maximumDigits;
    while (digits > minimumDigits && std::fmod(units, 10.0) == 0) {
        units /= 10;
        scale /= 10;
        --digits;
    }
    double rounded = units / scale;
    if (rounded == 0) {
        rounded = 0; // no "-0"
    }
    QString text = locale.toString(rounded, 'f', digits);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

} // namespace

const QString& missing() {
    static const QString text(QChar(0x2014));
    return text;
}

QString percent(std::optional<double> fraction) {
    if (!fraction) {
        return missing();
    }
    return percentText(*fraction);
}

QString rate(std::optional<double> bytesPerSecond, const QLocale& locale) {
    if (!bytesPerSecond || !std::isfinite(*bytesPerSecond) || *bytesPerSecond < 0) {
        return missing();
    }
    const double value = *bytesPerSecond;
    if (value >= 1'000'000) {
        return decimal(value / 1'000'000, 1, 1, locale) + QStringLiteral(" MB/s");
    }
    return decimal(value / 1'000, 0, 0, locale) + QStringLiteral(" KB/s");
}

QString bytes(std::uint64_t count, const QLocale& locale) {
    return decimal(static_cast<double>(count) / 1'000'000'000, 0, 1, locale) +
           QStringLiteral(" GB");
}

QString bytes(std::int64_t count, const QLocale& locale) {
    return bytes(count < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(count), locale);
}

QStringList glyphText(const QList<MetricID>& metrics, const MetricsSnapshot& snapshot) {
    QStringList texts;
    for (MetricID metric : metrics) {
        switch (metric) {
        case MetricID::cpu:
            texts.append(snapshot.cpu ? percentText(snapshot.cpu->total) : missing());
            break;
        case MetricID::memory:
            texts.append(snapshot.memory ? percentText(snapshot.memory->fraction()) : missing());
            break;
        case MetricID::disk:
            texts.append(snapshot.disk ? percentText(snapshot.disk->fraction()) : missing());
            break;
        case MetricID::battery:
            if (!snapshot.battery) {
                texts.append(missing());
            } else if (snapshot.battery->isPresent) {
                texts.append(QString::number(snapshot.battery->percentage) + QLatin1Char('%'));
            }
            break;
        case MetricID::processes:
        case MetricID::network:
            break;
        }
    }
    return texts;
}

} // namespace orvel::MetricFormat
