// The pop-up with a shared link: its size, focus, the global CTRL+C and
// CTRL+V, and what it opens.

#include "logcapture.h"

#include "gallery/linkpreview.h"
#include "gallery/viewerfiles.h"
#include "tracking/keymouseeventstracker.h"
#include "widgets/infodialog.h"
#include "widgets/uimetrics.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Receives what the pop-up opens instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestLinkPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
            QDesktopServices::setUrlHandler(scheme, &m_catcher, "open");
    }
    void cleanup()
    {
        m_catcher.opened.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<InfoDialog *>(w))
                delete w;
    }

    void sizeAndFocus_data();
    void sizeAndFocus();
    void globalKeysWhileShown();
    void opensOnlyWebAddresses_data();
    void opensOnlyWebAddresses();
    void sharedVideoLinkPopsUp();

private:
    UrlCatcher m_catcher;
};

void TestLinkPreview::sizeAndFocus_data()
{
    QTest::addColumn<QString>("link");
    QTest::newRow("a link") << "https://tavo.test/s/7f3a9c2e";
    QTest::newRow("empty") << "";
    QTest::newRow("wider than a screen") << "https://tavo.test/" + QString(600, 'x');
}

void TestLinkPreview::sizeAndFocus()
{
    QFETCH(QString, link);
    LinkPreview preview;
    QVERIFY(preview.isHidden());
    QCOMPARE(preview.windowTitle(), QStringLiteral("Your screenshot URL"));
    QVERIFY(preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    preview.setLink(link);
    QCOMPARE(preview.size(),
             QSize(preview.field().fontMetrics().horizontalAdvance(link) + px50, scaledPx(110)));
    preview.showWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    QCOMPARE(QApplication::focusWidget(), preview.copyButton());
    QCOMPARE(preview.field().selectedText(), link);
    QVERIFY(preview.field().isReadOnly());
}

void TestLinkPreview::globalKeysWhileShown()
{
    KeyMouseEventsTracker *hook = KeyMouseEventsTracker::instance();
    const QString link = QStringLiteral("https://tavo.test/s/abc");
    QPointer<LinkPreview> preview = new LinkPreview;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setLink(link);
    QSignalSpy closed(preview.data(), &LinkPreview::closed);
    // Hidden: the keys do nothing.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    emit hook->keyPressed(QStringLiteral("CTRL+C"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    preview->showWindow();
    emit hook->keyPressed(QStringLiteral("ctrl+c")); // exact names only
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    emit hook->keyPressed(QStringLiteral("CTRL+C"));
    QCOMPARE(QApplication::clipboard()->text(), link);
    QCOMPARE(closed.count(), 1);
    // Closed, so freed: no hidden pop-ups pile up.
    QTRY_VERIFY(preview.isNull());

    preview = new LinkPreview;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setLink(link);
    preview->showWindow();
    emit hook->keyPressed(QStringLiteral("CTRL+V"));
    QCOMPARE(m_catcher.opened, QList<QUrl> {QUrl(link)});
    QTRY_VERIFY(preview.isNull());
}

void TestLinkPreview::opensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://tavo.test/s/abc" << true;
    QTest::newRow("http") << "http://tavo.test/s/abc?x=1" << true;
    QTest::newRow("a file") << "file:///etc/passwd" << false;
    QTest::newRow("a script") << "javascript:alert(1)" << false;
    QTest::newRow("no host") << "https:///path" << false;
    QTest::newRow("another scheme") << "ftp://tavo.test/x" << false;
    QTest::newRow("not a URL") << "http://exa mple.com/" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLinkPreview::opensOnlyWebAddresses()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    LogCapture log;
    LinkPreview preview;
    preview.setLink(link);
    preview.showWindow();
    QTest::mouseClick(preview.openButton(), Qt::LeftButton);
    QCOMPARE(m_catcher.opened.size(), opened ? 1 : 0);
    QVERIFY(preview.isHidden());
    InfoDialog *message = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<InfoDialog *>(w); dialog && dialog->isVisible())
            message = dialog;
    QCOMPARE(message != nullptr, !opened);
    if (!opened)
        QVERIFY(log.contains(QStringLiteral("not a web address, not opened")));
}

void TestLinkPreview::sharedVideoLinkPopsUp()
{
    // The video viewer hands the link of a shared recording to its hook;
    // by default that shows this pop-up, which frees itself on close.
    const QString link = QStringLiteral("https://tavo.test/v/abc123");
    defaultViewerHooks().showLink(link);
    QPointer<LinkPreview> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<LinkPreview *>(w); preview && preview->isVisible())
            shown = preview;
    QVERIFY(shown);
    QCOMPARE(shown->link(), link);
    QVERIFY(shown->testAttribute(Qt::WA_DeleteOnClose));
    shown->close();
    QTRY_VERIFY(!shown);
}

QTEST_MAIN(TestLinkPreview)
#include "tst_linkpreview.moc"
