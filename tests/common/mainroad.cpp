#include "mainroad.h"

#include "artefacts.h"
#include "fakeservice.h"
#include "tavoprocess.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

// The stripe of an assigned task's card.
const QRgb kStripe = qRgb(0x34, 0x76, 0xd4);

bool sameColour(QRgb a, QRgb b)
{
    return (a & RGB_MASK) == (b & RGB_MASK);
}

bool barRunning(const QImage &window)
{
    return sameColour(window.pixel(window.width() / 2, 1), RoadWindow::RunningBar);
}

// The consent page's "I agree, start the timer" button (of the enabled
// button's colour, below the top third) with "I don't agree" (plain red) to
// its left on the same row: a task's comments page, which a click on its
// card opens in the same window, has its one button of that colour low down
// too ("Send"), but no red one.
QRect agreeButton(const QImage &picture, QRgb enabled)
{
    const QVector<QRect> agree = MainRoad::blocksOfColour(picture, enabled, picture.rect());
    if (agree.size() != 1 || agree.first().top() <= picture.height() / 3)
        return {};
    const QRect button = agree.first();
    for (const QRect &red : MainRoad::blocksOfColour(picture, qRgb(0xff, 0, 0), picture.rect())) {
        if (red.width() > 40 && red.right() < button.left() && red.bottom() >= button.top()
            && red.top() <= button.bottom())
            return button;
    }
    return {};
}

int firstId(const QJsonObject &data, const QString &list)
{
    return data.value(list).toArray().first().toObject().value(QStringLiteral("id")).toInt();
}

} // namespace

bool MainRoad::seed(FakeService &service, int screensIntervalSeconds, int tasks)
{
    const QJsonObject data = service.data();
    QJsonArray companies = data.value(QStringLiteral("companies")).toArray();
    if (companies.isEmpty())
        return false;
    QJsonObject company = companies.first().toObject();
    company.insert(QStringLiteral("screens_interval"), screensIntervalSeconds);
    companies.replace(0, company);
    QJsonObject patch {{QStringLiteral("companies"), companies}};

    if (tasks > 0) {
        const int project = firstId(data, QStringLiteral("projects"));
        const int user = data.value(QStringLiteral("account"))
                             .toObject()
                             .value(QStringLiteral("userId"))
                             .toInt();
        QJsonArray moved;
        for (const QJsonValue &value : data.value(QStringLiteral("tasks")).toArray()) {
            if (moved.size() == tasks)
                break;
            QJsonObject task = value.toObject();
            task.insert(QStringLiteral("id_project"), project);
            task.insert(QStringLiteral("id_assigned_user"), user);
            task.insert(QStringLiteral("is_open"), true);
            task.insert(QStringLiteral("status"), QStringLiteral("open"));
            moved.append(task);
        }
        if (moved.size() != tasks)
            return false;
        patch.insert(QStringLiteral("tasks"), moved);
    }
    return service.patchData(patch);
}

QJsonArray MainRoad::timerLog(FakeService &service, const QString &action)
{
    QJsonArray found;
    const QJsonObject stored = service.data().value(QStringLiteral("stored")).toObject();
    for (const QJsonValue &entry : stored.value(QStringLiteral("timerLog")).toArray()) {
        if (entry.toObject().value(QStringLiteral("action")).toString() == action)
            found.append(entry);
    }
    return found;
}

QJsonArray MainRoad::waitForTimerLog(FakeService &service, const QString &action, int count,
                                     int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QJsonArray found = timerLog(service, action);
    while (found.size() < count && clock.elapsed() < timeoutMs) {
        QTest::qWait(250); // each look reads the session's whole data
        found = timerLog(service, action);
    }
    return found;
}

QVector<QRect> MainRoad::blocksOfColour(const QImage &image, QRgb colour, const QRect &area,
                                        Qt::Orientation along)
{
    const QRect within = area & image.rect();
    const bool columns = along == Qt::Horizontal;
    const int first = columns ? within.left() : within.top();
    const int last = columns ? within.right() : within.bottom();
    const int from = columns ? within.top() : within.left();
    const int to = columns ? within.bottom() : within.right();
    QVector<QRect> blocks;
    QRect current;
    for (int line = first; line <= last + 1; ++line) {
        // The span of the colour across this column (or row).
        int low = -1, high = -1;
        for (int i = from; line <= last && i <= to; ++i) {
            const QRgb pixel = columns ? image.pixel(line, i) : image.pixel(i, line);
            if ((pixel & RGB_MASK) == (colour & RGB_MASK)) {
                if (low < 0)
                    low = i;
                high = i;
            }
        }
        if (low >= 0) {
            const QRect span = columns ? QRect(line, low, 1, high - low + 1)
                                       : QRect(low, line, high - low + 1, 1);
            current = current.isNull() ? span : current.united(span);
        } else if (!current.isNull()) {
            blocks.append(current);
            current = QRect();
        }
    }
    return blocks;
}

QRgb MainRoad::commonColour(const QImage &image, const QRect &area, const QVector<QRgb> &except)
{
    QHash<QRgb, int> counts;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x)
            ++counts[image.pixel(x, y) | ~RGB_MASK];
    }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most && !except.contains(it.key() | ~RGB_MASK)) {
            best = it.key();
            most = it.value();
        }
    }
    return best;
}

QRect MainRoad::startStopButton(const QImage &window, int barHeight, QRgb *fill)
{
    const QRect right(window.width() / 2, 0, window.width() - window.width() / 2, barHeight);
    const QRgb background = window.pixel(window.width() / 2, 1) | ~RGB_MASK;
    const QRgb colour = commonColour(window, right, {qRgb(255, 255, 255), background});
    if (fill)
        *fill = colour;
    QRect largest;
    for (const QRect &block : blocksOfColour(window, colour, right)) {
        if (block.width() * block.height() > largest.width() * largest.height())
            largest = block;
    }
    return largest;
}

QVector<QRect> MainRoad::taskStripes(const QImage &window)
{
    // The stripe's column: the one with the most stripe pixels.
    int stripeX = -1, most = 0;
    for (int x = 0; x < window.width(); ++x) {
        int count = 0;
        for (int y = 0; y < window.height(); ++y)
            count += (window.pixel(x, y) & RGB_MASK) == (kStripe & RGB_MASK);
        if (count > most) {
            most = count;
            stripeX = x;
        }
    }
    QVector<QRect> stripes;
    int top = -1;
    for (int y = 0; stripeX >= 0 && y <= window.height(); ++y) {
        const bool on
            = y < window.height() && (window.pixel(stripeX, y) & RGB_MASK) == (kStripe & RGB_MASK);
        if (on && top < 0)
            top = y;
        if (!on && top >= 0) {
            if (y - top >= 20)
                stripes.append(QRect(stripeX, top, 1, y - top));
            top = -1;
        }
    }
    return stripes;
}

QVector<QRect> MainRoad::projectDiscs(const QImage &window, const QRect &firstCard)
{
    static const QRgb initials = qRgb(0xed, 0x87, 0x4f);
    return blocksOfColour(window, initials, QRect(0, 0, firstCard.left() - 10, window.height()),
                          Qt::Vertical);
}

bool RoadWindow::signIn(TavoProcess &tavo, const QString &test)
{
    m_test = test;
    if (!tavo.waitForLog("MainWindow: sign-in page shown")) {
        m_error = QStringLiteral("no sign-in page: see artefacts/%1/logs.txt").arg(test);
        return false;
    }
    if (!tavo.signIn(QStringLiteral("ada@example.test"), QStringLiteral("correct horse battery"),
                     test)) {
        m_error = tavo.errorString();
        return false;
    }
    if (!tavo.waitForLog("MainWindow: main form page current")) {
        m_error = QStringLiteral("not signed in: see artefacts/%1/logs.txt").arg(test);
        return false;
    }
    return find(tavo, test);
}

bool RoadWindow::find(const TavoProcess &tavo, const QString &test)
{
    m_test = test;
    m_window = tavo.mainWindow();
    if (m_window.isEmpty()) {
        m_error = QStringLiteral("no main window showed");
        return false;
    }
    // The task creator sits above the list; a taller window keeps three task
    // cards in sight below it.
    QRect window = TavoProcess::geometry(m_window);
    if (window.isValid() && window.height() < MinimumHeight) {
        const int top = qMax(
            0,
            qMin(window.top(), QGuiApplication::primaryScreen()->size().height() - MinimumHeight));
        TavoProcess::xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_window,
                              QString::number(window.left()), QString::number(top)});
        TavoProcess::xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), m_window,
                              QString::number(window.width()), QString::number(MinimumHeight)});
        if (!QTest::qWaitFor(
                [&] {
                    window = TavoProcess::geometry(m_window);
                    return window.height() >= MinimumHeight;
                },
                5000)) {
            m_error = QStringLiteral("the main window kept its height %1").arg(window.height());
            return false;
        }
    }
    m_origin = window.topLeft();
    return true;
}

QImage RoadWindow::grab() const
{
    return QGuiApplication::primaryScreen()->grabWindow(m_window.toULongLong()).toImage();
}

bool RoadWindow::lookUntil(const QString &name, const std::function<bool(const QImage &)> &found,
                           QImage *image, int timeoutMs)
{
    QImage last;
    const bool seen = QTest::qWaitFor(
        [&] {
            last = grab();
            return found(last);
        },
        timeoutMs);
    last.save(artefactPath(m_test, name));
    if (image)
        *image = last;
    return seen;
}

bool RoadWindow::click(const QPoint &inWindow) const
{
    return TavoProcess::clickAt(m_origin + inWindow);
}

bool RoadWindow::fail(const QString &what, const QString &name)
{
    m_error = QStringLiteral("%1: see artefacts/%2/%3").arg(what, m_test, name);
    return false;
}

bool RoadWindow::waitForCards(int count, const QString &name, QVector<QRect> *cards, QImage *image)
{
    QImage last;
    if (!lookUntil(
            name,
            [&](const QImage &picture) {
                *cards = MainRoad::taskStripes(picture);
                return count < 0 ? !cards->isEmpty() : cards->size() == count;
            },
            &last)) {
        const QRect at = TavoProcess::geometry(m_window);
        return fail(QStringLiteral("%1 task cards, not %2 (window %3 at %4,%5 %6x%7)")
                        .arg(cards->size())
                        .arg(count)
                        .arg(m_window)
                        .arg(at.x())
                        .arg(at.y())
                        .arg(at.width())
                        .arg(at.height()),
                    name);
    }
    MainRoad::startStopButton(last, BarHeight, &m_disabled);
    if (image)
        *image = last;
    return true;
}

bool RoadWindow::pickTask(const QRect &card, const QString &name)
{
    // Right of the number and name, in the card's blank middle.
    if (!click(card.center() + QPoint(250, 0)))
        return fail(QStringLiteral("xdotool could not click"), name);
    if (!lookUntil(name, [&](const QImage &picture) {
            m_button = MainRoad::startStopButton(picture, BarHeight, &m_enabled);
            return m_enabled != m_disabled;
        }))
        return fail(QStringLiteral("the start button stays disabled"), name);
    return true;
}

bool RoadWindow::startWithConsent(const QString &consentName, const QString &runningName)
{
    if (!click(m_button.center()))
        return fail(QStringLiteral("xdotool could not click"), consentName);
    QRect agree;
    if (!lookUntil(consentName, [&](const QImage &picture) {
            agree = agreeButton(picture, m_enabled);
            return !agree.isNull();
        }))
        return fail(QStringLiteral("no consent page"), consentName);
    if (!click(agree.center()))
        return fail(QStringLiteral("xdotool could not click"), consentName);
    QRgb fill = 0;
    if (!lookUntil(runningName, [&](const QImage &picture) {
            m_button = MainRoad::startStopButton(picture, BarHeight, &fill);
            return barRunning(picture) && sameColour(fill, StopButton);
        }))
        return fail(QStringLiteral("the bar does not run (button %1)").arg(fill, 0, 16),
                    runningName);
    return true;
}

bool RoadWindow::isRunning() const
{
    const QImage picture = grab();
    return !picture.isNull() && barRunning(picture);
}

// Off the button: a hovered button shows another colour. Also the next
// click then moves the pointer: "mousemove --sync" to where the pointer
// already is waits for a move that never comes (xdotool gives up after
// 15 s and only then clicks).
void RoadWindow::pointerOffTheButton() const
{
    TavoProcess::xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                          QStringLiteral("0"), QStringLiteral("150")});
}

bool RoadWindow::startButtonShown(const QImage &picture, QRgb *fill)
{
    m_button = MainRoad::startStopButton(picture, BarHeight, fill);
    if (barRunning(picture))
        return false;
    // The enabled start button (its colour is known once a task was
    // picked); a disabled one takes no click.
    return m_enabled ? sameColour(*fill, m_enabled) : !sameColour(*fill, StopButton);
}

bool RoadWindow::start(const QString &name)
{
    QRgb fill = 0;
    if (!lookUntil(name, [&](const QImage &picture) { return startButtonShown(picture, &fill); }))
        return fail(QStringLiteral("no start button to click (button %1)").arg(fill, 0, 16), name);
    if (!click(m_button.center()))
        return fail(QStringLiteral("xdotool could not click"), name);
    pointerOffTheButton();
    if (!lookUntil(name, [&](const QImage &picture) {
            m_button = MainRoad::startStopButton(picture, BarHeight, &fill);
            return barRunning(picture) && sameColour(fill, StopButton);
        }))
        return fail(QStringLiteral("the bar does not run (button %1)").arg(fill, 0, 16), name);
    return true;
}

bool RoadWindow::stop(const QString &name)
{
    if (!click(m_button.center()))
        return fail(QStringLiteral("xdotool could not click"), name);
    pointerOffTheButton();
    QRgb fill = 0;
    if (!lookUntil(name, [&](const QImage &picture) { return startButtonShown(picture, &fill); }))
        return fail(QStringLiteral("the bar still runs (button %1)").arg(fill, 0, 16), name);
    return true;
}
