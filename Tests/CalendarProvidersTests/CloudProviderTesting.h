#pragma once

// What the cloud sources' end-to-end tests share beside the loopback server: canned replies,
// running an asynchronous operation to its completion, and reading back what was requested.

#include "CalendarKit/CalendarProvider.h"
#include "OrvelBase/ManualScheduler.h"

#include "LoopbackPeers.h"
#include "TestSupport/TestSupport.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace orvel::testsupport {

// A JSON page served with status 200.
inline LoopbackHTTPServer::Reply ok(QByteArray body) {
    return {200, std::move(body), {{"Content-Type", "application/json; charset=UTF-8"}}, {}};
}

// The connection drops in the middle of the body.
inline const LoopbackHTTPServer::Reply truncated{
    200, {}, {}, QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"value\":[")};

// Starts `operation` and runs posted work and the event loop until its completion has run.
template <typename T>
T completed(ManualScheduler& scheduler, std::function<void(std::function<void(T)>)> operation) {
    std::optional<T> result;
    operation([&](T value) { result = std::move(value); });
    EXPECT_TRUE(waitUntil([&] {
        scheduler.runPosted();
        return result.has_value();
    }));
    return result ? std::move(*result) : T{};
}

using Query = QList<std::pair<QString, QString>>;

// The decoded query items of a request, in the order sent.
inline Query queryOf(const LoopbackHTTPServer::Request& request) {
    const QUrl url("http://h" + QString::fromLatin1(request.target));
    Query items;
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        items.append({name, value});
    }
    return items;
}

// The path of a request as sent, still encoded.
inline QByteArray pathOf(const LoopbackHTTPServer::Request& request) {
    return request.target.left(request.target.indexOf('?'));
}

inline QStringList idsOf(const QList<MeetingEvent>& events) {
    QStringList ids;
    for (const MeetingEvent& event : events) {
        ids.append(event.id);
    }
    return ids;
}

// The error of a failed read; none for a success.
using Failure = std::optional<CalendarProviderError>;
inline Failure failureOf(const std::expected<CalendarEvents, CalendarProviderError>& result) {
    return result ? Failure() : Failure(result.error());
}

// How a calendar id that must travel as one segment of a request path fares.
enum class SegmentOutcome { carried, refused, carriedOrRefused };

// Ids the URL layer could read as more than one segment, or rewrite: each must be carried as one
// segment or refused before anything is sent. "." and ".." could only travel as dot segments;
// the network layer drops a segment of a dot and one more character (".a"), so those are refused
// where it would.
inline const QList<std::pair<QString, SegmentOutcome>> calendarIDSegmentCases{
    {QStringLiteral("..."), SegmentOutcome::carried},
    {QStringLiteral("a/../b"), SegmentOutcome::carried},
    {QStringLiteral("../x"), SegmentOutcome::carried},
    {QStringLiteral("%2E%2E"), SegmentOutcome::carried},
    {QStringLiteral("a?b#c"), SegmentOutcome::carried},
    {QStringLiteral("é.ü"), SegmentOutcome::carried},
    {QStringLiteral("a b"), SegmentOutcome::carried},
    {QStringLiteral("a-b_c~d"), SegmentOutcome::carried},
    {QStringLiteral("."), SegmentOutcome::refused},
    {QStringLiteral(".."), SegmentOutcome::refused},
    {QString(), SegmentOutcome::refused},
    {QStringLiteral(".a"), SegmentOutcome::carriedOrRefused},
    {QStringLiteral(".-"), SegmentOutcome::carriedOrRefused},
};

} // namespace orvel::testsupport
