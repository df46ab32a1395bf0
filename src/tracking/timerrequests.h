#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QString>
#include <QUrlQuery>

class Timer;

// What the timer action requests share: their JSON requests, the service's
// date text and the reading of a timer from a reply.
namespace TimerRequests {

// "<api base><path>" with the query, sending JSON.
QNetworkRequest jsonRequest(const QString &path, const QUrlQuery &query = QUrlQuery());
// "<api base><path>" with the query, no content type of its own.
QNetworkRequest plainRequest(const QString &path, const QUrlQuery &query = QUrlQuery());
// "yyyy-MM-dd HH:mm:ss" of the value as held; empty for a null value.
QString dateText(const QDateTime &dateTime);
// Fills timer from the object under key of the reply (the whole reply for
// an empty key); a reply that is not JSON clears it.
void readTimer(const QByteArray &body, const QString &key, Timer *timer);

} // namespace TimerRequests
