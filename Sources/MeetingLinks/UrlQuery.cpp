/*
 * Finds a single query item by walking the encoded query from left to right.
 */
#include "MeetingLinks/UrlQuery.h"

namespace orvel::urlquery {

std::optional<QueryItem> firstQueryItem(const QUrl& url, QStringView name, ItemValue value) {
    if (!url.hasQuery()) {
        return std::nullopt;
    }
    // Split while still encoded: in "a=1%262&pwd=x" the "%26" belongs to the first value and must
    // not begin a new item.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView item : QStringView(query).split(QLatin1Char('&'))) {
        // Only the first "=" separates, so "pwd=a=b" has the value "a=b".
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QStringView rawName = equals < 0 ? item : item.left(equals);
        const QString decodedName = QUrl::fromPercentEncoding(rawName.toLatin1());
        if (decodedName != name || (value == ItemValue::present && equals < 0)) {
            continue;
        }
        QueryItem result{.name = decodedName, .value = std::nullopt};
        if (equals >= 0) {
            result.value = QUrl::fromPercentEncoding(item.mid(equals + 1).toLatin1());
        }
        return result;
    }
    return std::nullopt;
}

} // namespace orvel::urlquery
