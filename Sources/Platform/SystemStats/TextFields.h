#pragma once

#include <QByteArrayView>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

namespace orvel {

// Small cursor helpers for the whitespace-separated texts of /proc: no allocation, no locale.

inline bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

inline bool isBlank(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

// A whole unsigned decimal number filling the view; nothing for anything else (signs, spaces,
// fractions, values beyond 64 bits).
inline std::optional<std::uint64_t> parseUnsigned(QByteArrayView text) {
    if (text.isEmpty() || !isDigit(text.front())) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// A plain finite decimal real ("0.52", "12") filling the view.
inline std::optional<double> parseReal(QByteArrayView text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The lines of a text, without their line feeds.
class LineReader final {
public:
    explicit LineReader(QByteArrayView text)
        : m_rest(text) {}

    std::optional<QByteArrayView> next() {
        if (m_rest.isEmpty()) {
            return std::nullopt;
        }
        const qsizetype feed = m_rest.indexOf('\n');
        const QByteArrayView line = feed < 0 ? m_rest : m_rest.first(feed);
        m_rest = feed < 0 ? QByteArrayView() : m_rest.sliced(feed + 1);
        return line;
    }

private:
    QByteArrayView m_rest;
};

// The blank-separated fields of a line.
class FieldReader final {
public:
    explicit FieldReader(QByteArrayView line)
        : m_rest(line) {}

    std::optional<QByteArrayView> next() {
        qsizetype start = 0;
        while (start < m_rest.size() && isBlank(m_rest[start])) {
            ++start;
        }
        if (start == m_rest.size()) {
            m_rest = {};
            return std::nullopt;
        }
        qsizetype stop = start;
        while (stop < m_rest.size() && !isBlank(m_rest[stop])) {
            ++stop;
        }
        const QByteArrayView field = m_rest.sliced(start, stop - start);
        m_rest = m_rest.sliced(stop);
        return field;
    }

    [[nodiscard]] QByteArrayView rest() const { return m_rest; }

private:
    QByteArrayView m_rest;
};

} // namespace orvel
