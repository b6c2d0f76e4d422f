#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace orvel::linkscan {

// Finds web links in plain text, the way a reader would see them.
//
// Grammar (ASCII letters match in either case):
//
//   link        = web-link | www-link | meeting-link
//   web-link    = word-start ("http" | "https") "://" authority [tail]
//   www-link    = bare-start "www." host-rest [tail]          ; scheme "https://" is put before it
//   meeting-link= bare-start host "/" url-char+               ; only when the host (with the path)
//                                                             ; belongs to a known meeting service;
//                                                             ; scheme "https://" is put before it
//   authority   = [userinfo "@"] host [":" port]              ; a run of url-chars up to "/", "?"
//                                                             ; or "#"
//   host        = label *("." label) | "[" ipv6 "]"
//   label       = 1*(ASCII letter | digit | "-" | "_" | non-ASCII letter or digit)
//   host-rest   = label 1*("." label)                         ; "www.example.com", not "www.x"
//   tail        = ("/" | "?" | "#" | ":") *url-char
//   url-char    = any character except white space, control and format characters, the
//                 Unicode opening and closing quotation marks, and < > " `
//   word-start  = the start of the text or a character that is not an ASCII letter or digit
//   bare-start  = the start of the text or a character that is neither a letter, a digit nor
//                 one of - _ . @ / : % = & ? # + ~ (so e-mail addresses and the paths of
//                 other links are not taken for hosts)
//
// After the longest run of url-chars is taken, characters that end a sentence rather than a
// link are given back, repeatedly from the end: . , : ; ! ? ' * and a closing ) ] } that has no
// opening partner inside the link. So "(see https://x.io/a)." yields "https://x.io/a", while
// "https://x.io/wiki/A_(b)" keeps its bracket.
//
// Work is linear in the length of the text: every character is looked at a bounded number of
// times, and links longer than maximumLinkLength are passed over whole.

inline constexpr qsizetype maximumLinkLength = 4096;

struct ScannedLink {
    qsizetype start = 0;  // of the link in the scanned text
    qsizetype length = 0; // in the scanned text
    QString url;          // the text of the link, "https://" put before a scheme-less one
};

// Calls `visit` for each link in order of appearance until it returns false.
void scanLinks(QStringView text, const std::function<bool(const ScannedLink&)>& visit);

// Every link in order, at most `limit`.
[[nodiscard]] QList<ScannedLink> scanLinks(QStringView text, qsizetype limit = 1 << 20);

} // namespace orvel::linkscan
