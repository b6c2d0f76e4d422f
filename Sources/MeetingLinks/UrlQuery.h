#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvel::urlquery {

// One query item as a URL's query carries it: the name, and the value when the item has an
// "=" ("pwd" has none, "pwd=" an empty one). Both are percent-decoded; "+" stays a plus sign.
struct QueryItem {
    QString name;
    std::optional<QString> value;
};

enum class ItemValue { any, present };

// The first item whose decoded name equals `name` exactly (case-sensitive); with
// ItemValue::present, the first such item that has a value.
[[nodiscard]] std::optional<QueryItem> firstQueryItem(const QUrl& url, QStringView name,
                                                      ItemValue value = ItemValue::any);

} // namespace orvel::urlquery
