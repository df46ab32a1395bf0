#include "gallery/trimslider.h"

#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include "artefacts.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

// Presses a handle and moves the pointer by `step` inside it, `times` times.
void drag(ClickableLabel *handle, int step, int times)
{
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
    for (int i = 0; i < times; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(step, 5), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
}

// Paints the slider, as the screen would.
QImage paint(TrimSlider &slider)
{
    return slider.grab().toImage();
}

} // namespace

class TestTrimSlider : public QObject
{
    Q_OBJECT

private slots:
    void pixelsToMilliseconds();
    void handlesNeverCross();
    void styleFollowsTrimmed();
    void resizeResets();
    void wheelNeverMoves();
    void positionReports_data();
    void positionReports();
    void playingAppliesTheRange();
    void grooveClicks_data();
    void grooveClicks();

private:
    // A trim slider of the player, range set before it was laid out.
    std::unique_ptr<TrimSlider> makeSlider(int width = 560, int maximum = 60000);
};

std::unique_ptr<TrimSlider> TestTrimSlider::makeSlider(int width, int maximum)
{
    auto slider = std::make_unique<TrimSlider>(Qt::Horizontal);
    slider->setRange(0, maximum);
    slider->initTrimSlider();
    slider->resize(width, slider->height());
    slider->show();
    QTest::qWait(1);
    return slider;
}

void TestTrimSlider::pixelsToMilliseconds()
{
    // Find the width whose span is 500 pixels.
    std::unique_ptr<TrimSlider> slider;
    for (int width = 450; width < 700; ++width) {
        slider = makeSlider(width);
        if (slider->span() == 500)
            break;
    }
    QCOMPARE(slider->span(), 500);
    // The range was set before the first layout and still counts.
    QCOMPARE(slider->valueAt(100), 12000);
    QCOMPARE(slider->valueAt(500), 60000);
    QCOMPARE(slider->valueAt(900), 60000);
    QCOMPARE(slider->valueAt(-5), 0);
    slider->leftHandle()->move(100, 0);
    QCOMPARE(slider->leftValue(), 12000);
}

void TestTrimSlider::handlesNeverCross()
{
    const auto slider = makeSlider();
    ClickableLabel *left = slider->leftHandle();
    ClickableLabel *right = slider->rightHandle();
    const int end = slider->width() - right->width();
    QCOMPARE(right->x(), end);
    QSignalSpy moved(slider.get(), &QAbstractSlider::sliderMoved);
    QSignalSpy paused(slider.get(), &TrimSlider::pause);
    QSignalSpy played(slider.get(), &TrimSlider::play);

    drag(left, 40, 100);
    QVERIFY(left->x() > 0);
    QVERIFY(left->x() + left->width() < right->x());
    drag(right, -40, 100);
    QVERIFY(left->x() + left->width() < right->x());
    drag(left, -40, 100);
    QCOMPARE(left->x(), 0);
    drag(right, 40, 100);
    QCOMPARE(right->x(), end);
    QVERIFY(!moved.isEmpty());
    QVERIFY(!paused.isEmpty() && paused.last().at(0).toBool());
    QVERIFY(!played.isEmpty()); // the player was stopped
}

void TestTrimSlider::styleFollowsTrimmed()
{
    const auto slider = makeSlider();
    QSignalSpy trimmed(slider.get(), &TrimSlider::trimmed);
    QVERIFY(!slider->styleSheet().contains("#ff386ab3"));
    paint(*slider).save(artefactPath("tst_trimslider", "untrimmed.png"));

    drag(slider->leftHandle(), 120, 1);
    drag(slider->rightHandle(), -150, 1);
    const QImage trimmedPicture = paint(*slider);
    QCOMPARE(trimmed.count(), 1);
    QCOMPARE(trimmed.at(0).at(0).toBool(), true);
    QVERIFY(slider->isTrimmed());
    const QString accent = slider->styleSheet();
    QVERIFY(accent.contains("#ff386ab3"));
    QVERIFY2(!accent.contains("--"), qPrintable(accent));
    QVERIFY(accent.contains("margin-top: 10px"));
    const QImage accentPicture = paint(*slider);
    QVERIFY(accentPicture.save(artefactPath("tst_trimslider", "trimmed.png")));
    // The red bar left of the left handle, and the accent groove between the handles.
    const int cy = slider->height() / 2;
    bool red = false;
    for (int y = cy - 2; y <= cy + 3; ++y)
        red |= accentPicture.pixelColor(scaledPx(30) / 2 + 20, y) == QColor(Qt::red);
    QVERIFY(red);
    const int middle = (slider->leftHandle()->x() + slider->rightHandle()->x()) / 2;
    bool groove = false;
    for (int y = 0; y < slider->height(); ++y)
        groove |= accentPicture.pixelColor(middle + 20, y) == QColor(0x38, 0x6a, 0xb3);
    QVERIFY(groove);

    slider->resetTrim();
    paint(*slider);
    QCOMPARE(trimmed.count(), 2);
    QCOMPARE(trimmed.at(1).at(0).toBool(), false);
    QVERIFY(!slider->styleSheet().contains("#ff386ab3"));
    QVERIFY(slider->styleSheet().contains("margin-top: -3px"));
}

void TestTrimSlider::resizeResets()
{
    const auto slider = makeSlider();
    QSignalSpy trimmed(slider.get(), &TrimSlider::trimmed);
    drag(slider->leftHandle(), 80, 1);
    paint(*slider);
    QVERIFY(slider->isTrimmed());
    slider->resize(700, slider->height());
    QCOMPARE(slider->leftHandle()->x(), 0);
    QCOMPARE(slider->rightHandle()->x(), 700 - slider->rightHandle()->width());
    paint(*slider);
    QVERIFY(!slider->isTrimmed());
    QCOMPARE(trimmed.last().at(0).toBool(), false);
}

void TestTrimSlider::wheelNeverMoves()
{
    const auto slider = makeSlider();
    slider->setValue(30000);
    QWheelEvent wheel(QPointF(200, 10), slider->mapToGlobal(QPoint(200, 10)), QPoint(0, 120),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider.get(), &wheel);
    QCOMPARE(slider->value(), 30000);
    QVERIFY(!wheel.isAccepted());
}

void TestTrimSlider::positionReports_data()
{
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("moves");
    QTest::newRow("trimmed and paused") << true << int(PlayerState::Paused) << false;
    QTest::newRow("trimmed and playing") << true << int(PlayerState::Playing) << true;
    QTest::newRow("not trimmed, paused") << false << int(PlayerState::Paused) << true;
}

void TestTrimSlider::positionReports()
{
    QFETCH(bool, trimmed);
    QFETCH(int, state);
    QFETCH(bool, moves);
    const auto slider = makeSlider();
    if (trimmed) {
        drag(slider->leftHandle(), 60, 1);
        paint(*slider);
    }
    slider->setValue(20000);
    slider->updateTrimPos(PlayerState(state));
    slider->setValueTrim(25000);
    QCOMPARE(slider->value(), moves ? 25000 : 20000);
}

void TestTrimSlider::playingAppliesTheRange()
{
    const auto slider = makeSlider();
    QSignalSpy range(slider.get(), &TrimSlider::trimmedRange);
    drag(slider->leftHandle(), 60, 1);
    drag(slider->rightHandle(), -60, 1);
    paint(*slider);
    // While dragging the player gets the whole video.
    QVERIFY(!range.isEmpty());
    QCOMPARE(range.last().at(0).toLongLong(), 0);
    QCOMPARE(range.last().at(1).toLongLong(), 60000);
    range.clear();
    slider->updateTrimPos(PlayerState::Playing);
    QCOMPARE(range.count(), 1);
    QCOMPARE(range.at(0).at(0).toLongLong(), qlonglong(slider->leftValue()));
    QCOMPARE(range.at(0).at(1).toLongLong(), qlonglong(slider->rightValue()));
    QVERIFY(slider->leftValue() > 0 && slider->rightValue() < 60000);
    QVERIFY(slider->leftValue() < slider->rightValue());
}

void TestTrimSlider::grooveClicks_data()
{
    QTest::addColumn<bool>("trimMode");
    QTest::newRow("trimmed") << true;
    QTest::newRow("plain slider") << false;
}

void TestTrimSlider::grooveClicks()
{
    QFETCH(bool, trimMode);
    std::unique_ptr<TrimSlider> slider;
    if (trimMode) {
        slider = makeSlider();
        drag(slider->leftHandle(), 200, 1);
        paint(*slider);
        QVERIFY(slider->isTrimmed());
    } else {
        slider = std::make_unique<TrimSlider>(Qt::Horizontal);
        slider->setRange(0, 60000);
        slider->resize(560, 30);
        slider->show();
        QTest::qWait(1);
    }
    slider->setValue(50000);
    QSignalSpy moved(slider.get(), &QAbstractSlider::sliderMoved);
    // On the groove, left of the left handle (and of the playhead).
    QTest::mouseClick(slider.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(100, slider->height() / 2));
    if (trimMode) {
        QCOMPARE(slider->value(), 50000);
        QCOMPARE(moved.count(), 0);
    } else {
        QCOMPARE(moved.count(), 1);
        QCOMPARE(slider->value(), slider->valueAt(100));
    }
}

QTEST_MAIN(TestTrimSlider)
#include "tst_trimslider.moc"
