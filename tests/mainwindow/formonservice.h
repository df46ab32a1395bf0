#pragma once

// A main form in a window of its own against a session of the fake service,
// made before each case of a page test and taken down after it. A test class
// inherits it beside QObject and calls the steps from init() and cleanup():
//
//     QVERIFY2(openService(), qPrintable(m_service.errorString()));
//     ... the signed-in user and the shared lists ...
//     QVERIFY(connectSocket());   // online: before makeForm the form follows it
//     makeForm(email);
//     QVERIFY(showWindow());

#include "servicecall.h"

#include "api/serviceconstants.h"
#include "api/socketio.h"
#include "core/globals.h"
#include "mainwindow/mainform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// The requests the service recorded since the last clear that keep accepts,
// one line each: "METHOD path", what detail adds right after the path, then
// a blank and the JSON body (compact) when the body is JSON.
inline QStringList requestLines(FakeService &service,
                                const std::function<bool(const QJsonObject &)> &keep,
                                const std::function<QString(const QJsonObject &)> &detail = {})
{
    QStringList lines;
    for (const QJsonValue &value : service.requests()) {
        const QJsonObject request = value.toObject();
        if (!keep(request))
            continue;
        QString line = request.value("method").toString() + QLatin1Char(' ')
            + request.value("path").toString();
        if (detail)
            line += detail(request);
        const QJsonDocument body
            = QJsonDocument::fromJson(request.value("body").toString().toUtf8());
        if (!body.isNull())
            line += QLatin1Char(' ') + QString::fromUtf8(body.toJson(QJsonDocument::Compact));
        lines << line;
    }
    return lines;
}

class FormOnService
{
protected:
    static constexpr int kFormWidth = 1300;
    static constexpr int kFormHeight = 900;

    // A new session of the service, the program pointed at it, and the
    // window, registered as the main window.
    bool openService()
    {
        if (!servicecall::open(m_service) || !Service::setSocketBaseUrl(m_service.socketUrl()))
            return false;
        m_window = std::make_unique<QWidget>();
        m_window->resize(kFormWidth, kFormHeight);
        Globals::instance().setMainWindow(m_window.get());
        return true;
    }

    // A realtime socket, registered and connected to the service: the form
    // is online. A form made after this also hears the socket's notices.
    bool connectSocket()
    {
        m_socket = std::make_unique<SocketIO>();
        Globals::instance().setSocketIO(m_socket.get());
        QSignalSpy connected(m_socket.get(), &SocketIO::socketConnected);
        m_socket->connect();
        return connected.wait(10000);
    }

    // The form of the user signed in under that e-mail address, in the
    // window and as large as it.
    void makeForm(const QString &email)
    {
        m_form = std::make_unique<MainForm>(nullptr, nullptr, email, m_window.get());
        m_form->resize(kFormWidth, kFormHeight);
    }

    bool showWindow()
    {
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    void closeForm()
    {
        m_form.reset();
        Globals::instance().setSocketIO(nullptr);
        m_socket.reset();
        m_window.reset();
        Globals::instance().setMainWindow(nullptr);
    }

    FakeService m_service;
    std::unique_ptr<SocketIO> m_socket;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MainForm> m_form;
};
