#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace orvel::htmltext {

// Calls `visit` with the value of each href attribute, in order, until it returns false: every
// match of  href\s*=\s*["']([^"']+)["']  (case-insensitive, \s being ASCII white space, a value
// ending at the first quote of either kind), with "&amp;" in the value turned into "&".
void hrefValues(QStringView text, const std::function<bool(const QString&)>& visit);

// Calls `visit` with each web address written in angle brackets, "<http://…>" or "<https://…>"
// (the scheme in either case), in order, until it returns false. Plain-text invitations write
// their join links this way, which tag stripping would remove. The address runs to the next ">"
// and holds no white space, control character, "<" or '"'. Linear in the length of the text.
void bracketedLinks(QStringView text, const std::function<bool(const QString&)>& visit);

// The text with every tag (a "<", one or more characters other than ">", then ">") replaced by
// one space, then "&amp;" decoded, then "&lt;", "&gt;", "&quot;", "&#39;" and "&nbsp;" (a space).
// Because "&amp;" goes first, "&amp;lt;" ends as "<". Linear in the length of the text.
[[nodiscard]] QString strippingHTML(QStringView text);

} // namespace orvel::htmltext
