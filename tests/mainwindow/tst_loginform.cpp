#include "api/accesstokenstore.h"
#include "api/enqueueapirequest.h"
#include "api/forgotpasswordapi.h"
#include "app/mainprocess.h"
#include "artefacts.h"
#include "core/settingswriter.h"
#include "logcapture.h"
#include "mainwindow/loginform.h"
#include "servicecall.h"
#include "widgets/buttonlabel.h"
#include "widgets/lineeditnote.h"
#include "widgets/uimetrics.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QThreadPool>

#include <cmath>
#include <memory>

using namespace servicecall;

// The sign-in page against the fake service: the local checks, where each
// failure is shown, and a sign-in that goes through.
class TestLoginForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void validation_data();
    void validation();
    void typingClearsNotes();
    void returnSignsIn();
    void failures_data();
    void failures();
    void signInGoesThrough();
    void passwordReset_data();
    void passwordReset();
    void startsWithLastEmail();
    void looks();
    void wrongPasswordNoteReadable();
    void logoOnOneThread();
    void logoAtEveryScale_data();
    void logoAtEveryScale();

private:
    // The sign-in calls the service received since init().
    QJsonArray loginCalls();
    void fill(const QString &email, const QString &password);
    FakeService m_service;
    std::unique_ptr<LoginForm> m_form;
};

namespace {

const QColor kNormalBorder(0x38, 0x6a, 0xb3);
const QColor kErrorBorder(0xb4, 0x08, 0x00);
const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("correct horse battery");
const QString kBadEmail = QStringLiteral("Email is not a valid email address.");
const QString kUnreadable
    = QStringLiteral("The service's answer could not be read. Please try again.");

} // namespace

void TestLoginForm::initTestCase()
{
    buildUiMetrics(100);
    // As the program shows it: its fonts and style sheet.
    QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/DaysOne-Regular.ttf"));
    qApp->setStyleSheet(appStyleSheet);
    QVERIFY2(open(m_service), qPrintable(m_service.errorString()));
}

void TestLoginForm::init()
{
    QVERIFY(Service::setApiBaseUrl(m_service.baseUrl()));
    QVERIFY(m_service.clearRequests());
    SettingsWriter::shared().flush();
    QSettings().remove(QStringLiteral("Authentication/last_email"));
    m_form = std::make_unique<LoginForm>();
    m_form->resize(735, 520);
    m_form->show();
}

void TestLoginForm::cleanup()
{
    m_form.reset();
    removeAccessToken();
}

QJsonArray TestLoginForm::loginCalls()
{
    QJsonArray calls;
    for (const QJsonValue &request : m_service.requests()) {
        if (request.toObject().value("path").toString() == QLatin1String("/auth/login"))
            calls.append(request);
    }
    return calls;
}

void TestLoginForm::fill(const QString &email, const QString &password)
{
    m_form->emailField()->setText(email);
    m_form->passwordField()->setText(password);
}

void TestLoginForm::validation_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("noted"); // "email", "password" or "" (sent)
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("sentEmail");
    QTest::newRow("blanks around") << "  ada@example.test \t" << kPassword << ""
                                   << "" << kEmail;
    QTest::newRow("blank inside") << "ada @example.test" << kPassword << "email" << kBadEmail << "";
    QTest::newRow("no point after at") << "ada@example" << kPassword << "email" << kBadEmail << "";
    QTest::newRow("nothing before at")
        << "@example.test" << kPassword << "email" << kBadEmail << "";
    QTest::newRow("shortest") << "a@b.c" << kPassword << ""
                              << ""
                              << "a@b.c";
    QTest::newRow("bad email, empty password") << "nobody"
                                               << ""
                                               << "email" << kBadEmail << "";
    QTest::newRow("empty password") << kEmail << ""
                                    << "password"
                                    << "Password can not be blank"
                                    << "";
    QTest::newRow("blank password is sent") << kEmail << "   "
                                            << ""
                                            << "" << kEmail;
}

void TestLoginForm::validation()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, noted);
    QFETCH(QString, note);
    QFETCH(QString, sentEmail);

    fill(email, password);
    QSignalSpy refusedOrDone(m_form.get(), &LoginForm::authorized);
    m_form->onLoginButtonClicked();
    LineEditNote *emailField = m_form->emailField();
    LineEditNote *passwordField = m_form->passwordField();
    if (!noted.isEmpty()) {
        LineEditNote *field = noted == QLatin1String("email") ? emailField : passwordField;
        LineEditNote *other = field == emailField ? passwordField : emailField;
        QCOMPARE(field->note(), note);
        QCOMPARE(field->borderColor(), kErrorBorder);
        QCOMPARE(other->note(), QString());
        QCOMPARE(other->borderColor(), kNormalBorder);
        QVERIFY(m_form->loginButton()->isEnabled());
        QTest::qWait(100);
        QCOMPARE(loginCalls().size(), 0);
        return;
    }
    QVERIFY(!m_form->loginButton()->isEnabled());
    QVERIFY(m_form->loginButton()->isSpinning());
    QTRY_VERIFY_WITH_TIMEOUT(m_form->loginButton()->isEnabled(), 10000);
    const QJsonArray calls = loginCalls();
    QCOMPARE(calls.size(), 1);
    const QJsonObject body = jsonBody(calls.first().toObject());
    QCOMPARE(body.value("email").toString(), sentEmail);
    QCOMPARE(body.value("password").toString(), password);
}

void TestLoginForm::typingClearsNotes()
{
    fill(QStringLiteral("nobody"), QString());
    m_form->onLoginButtonClicked();
    QVERIFY(!m_form->emailField()->note().isEmpty());
    m_form->passwordField()->setFocus();
    QTest::keyClick(m_form->passwordField(), Qt::Key_X);
    for (LineEditNote *field : {m_form->emailField(), m_form->passwordField()}) {
        QCOMPARE(field->note(), QString());
        QCOMPARE(field->borderColor(), kNormalBorder);
    }
}

void TestLoginForm::returnSignsIn()
{
    for (LineEditNote *field : {m_form->emailField(), m_form->passwordField()}) {
        QVERIFY(m_service.clearRequests());
        fill(kEmail, QStringLiteral("wrong"));
        QSignalSpy clicked(m_form->loginButton(), &ButtonLabel::clicked);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_form->loginButton()->isEnabled(), 10000);
        QCOMPARE(loginCalls().size(), 1);
    }
}

void TestLoginForm::failures_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("unreachable");
    QTest::addColumn<QString>("noted");
    QTest::addColumn<QString>("note");
    QTest::newRow("wrong password (service)") << QByteArray() << false << "password"
                                              << "Incorrect email or password.";
    QTest::newRow("email refused") << QByteArray(
        R"({"path":"/auth/login","status":417,"json":{"first_errors":{"email":"No such user"}}})")
                                   << false << "email"
                                   << "No such user";
    QTest::newRow("Password in capitals") << QByteArray(
        R"({"path":"/auth/login","status":417,"json":{"first_errors":{"PASSWORD":"Too old"}}})")
                                          << false << "password"
                                          << "Too old";
    QTest::newRow("server error") << QByteArray(
        R"({"path":"/auth/login","status":500,"json":{"name":"Oops","message":"db"}})")
                                  << false << "email"
                                  << "Network error";
    QTest::newRow("unreachable") << QByteArray() << true << "email"
                                 << "Network error";
    QTest::newRow("401 with message")
        << QByteArray(R"({"path":"/auth/login","status":401,"json":{"message":"Account blocked"}})")
        << false << "password"
        << "Account blocked";
    // Answers that sign nobody in: the form says so and stays.
    QTest::newRow("reply not JSON") << QByteArray(
        R"({"path":"/auth/login","status":200,"headers":{"Content-Type":"application/json"},)"
        R"("body":"{\"token\": \"abc"})")
                                    << false << "email" << kUnreadable;
    QTest::newRow("reply without a token")
        << QByteArray(R"({"path":"/auth/login","status":200,"json":{"user":{"id":101}}})") << false
        << "email" << kUnreadable;
    QTest::newRow("401 without message")
        << QByteArray(R"({"path":"/auth/login","status":401,"body":""})") << false << "password"
        << "Incorrect email or password.";
}

void TestLoginForm::failures()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, unreachable);
    QFETCH(QString, noted);
    QFETCH(QString, note);
    if (!script.isEmpty())
        QVERIFY(m_service.script(QJsonDocument::fromJson(script).object()));
    if (unreachable)
        QVERIFY(Service::setApiBaseUrl(unreachableUrl()));
    LogCapture log;
    fill(kEmail, QStringLiteral("not the password"));
    QSignalSpy authorized(m_form.get(), &LoginForm::authorized);
    m_form->onLoginButtonClicked();
    // Every failure ends the wait: the button comes back, the spinner stops.
    QTRY_VERIFY_WITH_TIMEOUT(m_form->loginButton()->isEnabled(), 10000);
    QVERIFY(!m_form->loginButton()->isSpinning());
    QCOMPARE(m_form->loginButton()->labelText(), QStringLiteral("Login"));
    LineEditNote *field
        = noted == QLatin1String("email") ? m_form->emailField() : m_form->passwordField();
    QCOMPARE(field->note(), note);
    QCOMPARE(field->borderColor(), kErrorBorder);
    QCOMPARE(authorized.count(), 0);
    QVERIFY(log.contains(QStringLiteral("onLoginError: ")));
    QVERIFY(!log.contains(QStringLiteral("not the password")));
}

void TestLoginForm::signInGoesThrough()
{
    LogCapture log;
    fill(QStringLiteral("  Ada@Example.test "), kPassword);
    QSignalSpy authorized(m_form.get(), &LoginForm::authorized);
    QTest::mouseClick(m_form->loginButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(authorized.count(), 1, 10000);
    const QJsonObject appInit = authorized.first().first().toJsonObject();
    QCOMPARE(appInit.value("companies").toArray().size(), 2);
    QCOMPARE(m_form->passwordField()->text(), QString());
    QVERIFY(m_form->loginButton()->isEnabled());
    // The address the service knows the user by, as the user's files are named.
    QCOMPARE(LoginForm::lastEmail(), kEmail);
    SettingsWriter::shared().flush();
    QCOMPARE(QSettings().value(QStringLiteral("Authentication/last_email")).toString(), kEmail);
    QCOMPARE(loadAccessToken(), kSeedToken);
    // Neither the password nor the token reaches the log.
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(kPassword), qPrintable(line));
        QVERIFY2(!line.contains(kSeedToken), qPrintable(line));
    }
}

void TestLoginForm::passwordReset_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("note"); // on the e-mail field; empty when sent
    QTest::newRow("known address") << kEmail << "";
    QTest::newRow("unknown address") << "nobody@example.test"
                                     << "There is no user with this email address.";
}

// The form's password-reset request: a reset that went out signs nobody in,
// a refused one says why on the e-mail field.
void TestLoginForm::passwordReset()
{
    QFETCH(QString, email);
    QFETCH(QString, note);
    const QList<ForgotPasswordAPI *> requests = m_form->findChildren<ForgotPasswordAPI *>();
    QCOMPARE(requests.size(), 1);
    QSignalSpy authorized(m_form.get(), &LoginForm::authorized);
    QSignalSpy done(requests.first(), &BaseAPI::finished);
    QSignalSpy failed(requests.first(), &BaseAPI::error);
    enqueueApiRequest(requests.first(), email);
    QTRY_VERIFY_WITH_TIMEOUT(done.count() + failed.count() > 0, 10000);
    QCOMPARE(m_form->emailField()->note(), note);
    QCOMPARE(authorized.count(), 0);
    QVERIFY(m_form->loginButton()->isEnabled());
}

void TestLoginForm::startsWithLastEmail()
{
    QCOMPARE(m_form->emailField()->text(), QString());
    QSettings().setValue(QStringLiteral("Authentication/last_email"), kEmail);
    LoginForm again;
    QCOMPARE(again.emailField()->text(), kEmail);
}

void TestLoginForm::looks()
{
    const QString test = QStringLiteral("tst_loginform");
    QTest::qWait(50);
    QImage page = m_form->grab().toImage();
    QVERIFY(page.save(artefactPath(test, QStringLiteral("login-page.png"))));
    // The blue page around the card.
    QCOMPARE(page.pixelColor(5, page.height() - 5), QColor(0x2d, 0x5d, 0xa3));

    fill(QStringLiteral("nobody"), QString());
    m_form->onLoginButtonClicked();
    QTest::qWait(50);
    page = m_form->grab().toImage();
    QVERIFY(page.save(artefactPath(test, QStringLiteral("login-page-error.png"))));
}

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool near(QRgb a, const QColor &b, int tolerance = 40)
{
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green())
        + std::abs(qBlue(a) - b.blue())
        <= tolerance;
}

// The bounding boxes of the small blobs of near-white pixels in area (the
// dots of a password; a large white shape is not one).
QVector<QRect> whiteDots(const QImage &picture, const QRect &area)
{
    QVector<QRect> dots;
    QSet<QPair<int, int>> seen;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (seen.contains({x, y}) || !near(picture.pixel(x, y), QColor(Qt::white), 60))
                continue;
            QRect box(x, y, 1, 1);
            int count = 0;
            QVector<QPoint> todo {{x, y}};
            seen.insert({x, y});
            while (!todo.isEmpty()) {
                const QPoint p = todo.takeLast();
                ++count;
                box = box.united(QRect(p, QSize(1, 1)));
                for (const QPoint &d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (area.contains(q) && !seen.contains({q.x(), q.y()})
                        && near(picture.pixel(q), QColor(Qt::white), 60)) {
                        seen.insert({q.x(), q.y()});
                        todo.append(q);
                    }
                }
            }
            if (box.width() <= 12 && box.height() <= 12 && count >= 4)
                dots.append(box);
        }
    }
    return dots;
}

} // namespace

// A wrong password typed and sent as a person does: the service's note on
// the password field reads well (text against what is right behind it) and
// keeps clear of the dots of the typed password.
void TestLoginForm::wrongPasswordNoteReadable()
{
    const QString test = QStringLiteral("tst_loginform");
    LineEditNote *email = m_form->emailField();
    LineEditNote *password = m_form->passwordField();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QTest::mouseClick(email, Qt::LeftButton);
    QTest::keyClicks(email, kEmail);
    QTest::mouseClick(password, Qt::LeftButton);
    QTest::keyClicks(password, QStringLiteral("wrong one"));
    const QRect field(password->mapTo(m_form.get(), QPoint(0, 0)), password->size());
    const QImage typed = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The dots: the field's text colour on its background, one per letter.
    QCOMPARE(whiteDots(typed, field.adjusted(2, 2, -2, -2)).size(), 9);

    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(password->note(), QStringLiteral("Incorrect email or password."),
                              10000);
    QTest::qWait(50);
    const QImage page = m_form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(page.save(artefactPath(test, QStringLiteral("7-wrong-password-note.png"))));

    // The note's letters: the pixels of the error colour around the field's
    // top edge, without the border line itself (a row red almost across).
    const QRect band(field.left() + 10, field.top() - 12, field.width() - 20, 40);
    QRect note;
    for (int y = qMax(0, band.top()); y <= band.bottom(); ++y) {
        QVector<int> xs;
        for (int x = band.left(); x <= qMin(page.width() - 1, band.right()); ++x)
            if (near(page.pixel(x, y), kErrorBorder, 60))
                xs.append(x);
        if (xs.isEmpty() || xs.size() > band.width() * 8 / 10)
            continue;
        note = note.united(QRect(xs.first(), y, xs.last() - xs.first() + 1, 1));
    }
    QVERIFY2(note.height() >= 6 && note.width() >= 60,
             "no note in the error colour: see 7-wrong-password-note.png");
    // What lies behind the letters: the most common other colour there.
    QHash<QRgb, int> around;
    for (int y = note.top(); y <= note.bottom(); ++y)
        for (int x = note.left(); x <= note.right(); ++x)
            if (!near(page.pixel(x, y), kErrorBorder, 200))
                ++around[page.pixel(x, y)];
    QRgb behind = 0;
    int most = 0;
    for (auto it = around.cbegin(); it != around.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            behind = it.key();
        }
    }
    const double ratio = contrast(kErrorBorder, QColor(behind));
    QVERIFY2(ratio >= 4.5,
             qPrintable(
                 QStringLiteral("note on %1: contrast %2").arg(QColor(behind).name()).arg(ratio)));
    // Clear of the dots: all nine still show, below the note (the small
    // white shapes inside the note are the holes of its letters).
    QVector<QRect> dots;
    for (const QRect &dot : whiteDots(page, field.adjusted(2, 2, -2, -2)))
        if (!dot.intersects(note.adjusted(-2, -2, 2, 2)))
            dots.append(dot);
    QCOMPARE(dots.size(), 9);
    for (const QRect &dot : dots)
        QVERIFY2(note.bottom() < dot.top(),
                 qPrintable(QStringLiteral("note rows %1-%2, a dot at %3")
                                .arg(note.top())
                                .arg(note.bottom())
                                .arg(dot.top())));
}

namespace {

// Threads of this process that belong to a QThreadPool.
int pooledThreads()
{
    int count = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

} // namespace

// The logo is a large picture scaled down. Qt converts such a picture in
// slices on the global pool, one new thread per slice when the pool is empty,
// as it is at start-up; the form keeps that to one thread.
void TestLoginForm::logoOnOneThread()
{
    m_form.reset();
    QThreadPool::globalInstance()->waitForDone(); // also ends its idle threads
    // A pool thread is detached: it leaves the process just after its end.
    QTRY_COMPARE(pooledThreads(), 0);
    m_form = std::make_unique<LoginForm>();
    QVERIFY2(pooledThreads() <= 1, qPrintable(QString::number(pooledThreads())));

    m_form->resize(735, 520);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    auto *logo = m_form->findChild<QLabel *>(QStringLiteral("logoLabel"));
    QVERIFY(logo);
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).height(), scaledPx(70));
    const QImage shown = logo->grab().toImage();
    QVERIFY(shown.save(artefactPath(QStringLiteral("tst_loginform"), QStringLiteral("logo.png"))));
    const QImage pixmap = logo->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(pixmap.pixelColor(pixmap.width() / 2, pixmap.height() / 2).alpha(), 255);
}

void TestLoginForm::logoAtEveryScale_data()
{
    QTest::addColumn<int>("scale");
    for (int scale : {100, 110, 120, 125, 130, 140, 150, 200, 250, 300})
        QTest::addRow("%d %%", scale) << scale;
}

// At each interface scale the page shows the original logo scaled as the
// page would scale it, and finds that picture made by the build already.
void TestLoginForm::logoAtEveryScale()
{
    QFETCH(int, scale);
    const int oldBase = baseFontPixelSize;
    const auto restore = qScopeGuard([oldBase] {
        baseFontPixelSize = oldBase;
        buildUiMetrics(100);
    });
    baseFontPixelSize = fontPixelSizeForScale(scale);
    buildUiMetrics(scale);
    const int height = scaledPx(70);
    QVERIFY2(QFile::exists(QStringLiteral(":/assets/images/logo/scaled/logo-%1.raw").arg(height)),
             qPrintable(QString::number(height)));

    m_form = std::make_unique<LoginForm>();
    auto *logo = m_form->findChild<QLabel *>(QStringLiteral("logoLabel"));
    QVERIFY(logo);
    const QImage original(QStringLiteral(":/assets/images/logo/new_logo_512x512.png"));
    const QImage expected
        = QPixmap::fromImage(original.scaledToHeight(height, Qt::SmoothTransformation)).toImage();
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).toImage(), expected);
}

QTEST_MAIN(TestLoginForm)
#include "tst_loginform.moc"
