#include "fullscreendisplaybase.h"

#include "core/globals.h"
#include "entities/company.h"
#include "entities/user.h"
#include "entities/userscache.h"
#include "widgets/clickablelabel.h"
#include "widgets/uimetrics.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyleOption>
#include <QTimer>

namespace {

void raiseLater(QWidget *widget)
{
    QTimer::singleShot(0, widget, &QWidget::raise);
}

} // namespace

FullScreenDisplayBase::FullScreenDisplayBase(qint64 userId, const QDateTime &date, QWidget *parent,
                                             bool withDownload, bool fullScreen)
    : QWidget(parent)
    , m_withDownload(withDownload)
    , m_userId(userId)
    , m_avatarLabel(new QLabel(this))
    , m_date(date)
{
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("FullScreenDisplayBase { background-color: rgba(0, 0, 0, 220); "
                                 "border-radius: %1px }")
                      .arg(2 * px3));

    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    if (fullScreen) {
        setGeometry(area);
    } else {
        const int w = scaledPx(920);
        const int h = area.height() / 2;
        const int cx = (area.left() + area.right()) / 2;
        const int cy = (area.top() + area.bottom()) / 2;
        setGeometry(cx - (w - 1) / 2, cy - (h - 1) / 2, w, h);
    }

    const int m = roundHalfAway(scaledPx(36) / 3.0);
    m_avatarLabel->setFixedSize(scaledPx(36), scaledPx(36));
    m_avatarLabel->move(m, m);
    raiseLater(m_avatarLabel);

    if (m_userId != -1) {
        UsersCache *users = Globals::instance().usersCache();
        if (User *user = users->user(int(m_userId))) {
            buildCaption(user);
        } else {
            connect(users, &UsersCache::cacheChanged, this, [this, users](int id) {
                if (id != m_userId)
                    return;
                if (User *known = users->user(id))
                    buildCaption(known);
            });
            users->createUser(int(m_userId));
        }
    }

    m_closeButton = makeButton(0xF00D);
    m_closeButton->move(width() - m_closeButton->width(), 0);
    connect(m_closeButton, &ClickableLabel::clicked, this, &QWidget::close);
    if (m_withDownload) {
        m_downloadButton = makeButton(0xF019);
        m_downloadButton->move(width() - m_closeButton->width() - m_downloadButton->width(), 0);
        connect(m_downloadButton, &ClickableLabel::clicked, this,
                &FullScreenDisplayBase::onDownloadClicked);
    }

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &FullScreenDisplayBase::onEscape);

    // The registration is a guarded pointer: it clears itself when this
    // viewer is destroyed and never drops a viewer opened after this one.
    Globals::instance().setFullScreenViewer(this);
}

ClickableLabel *FullScreenDisplayBase::makeButton(ushort glyph)
{
    auto *button = new ClickableLabel(this);
    button->setText(QString(QChar(glyph)));
    button->applyDefaultFont(px20);
    button->setAlignment(Qt::AlignCenter);
    button->setFixedSize(px50, px50);
    button->setHoverBackgroundColor(QColor(100, 100, 100, 80));
    button->setHoverTextColor(Qt::white);
    button->setBackgroundColor(Qt::transparent);
    button->setTextColor(Qt::gray);
    raiseLater(button);
    return button;
}

QDateTime FullScreenDisplayBase::companyTime(const QDateTime &date, int localOffsetSeconds,
                                             std::optional<int> companyOffsetMinutes)
{
    const qint64 shift = localOffsetSeconds - 60 * qint64(companyOffsetMinutes.value_or(0));
    const QDateTime moved = date.addSecs(shift);
    return QDateTime(moved.date(), moved.time(), Qt::OffsetFromUTC, localOffsetSeconds);
}

QString FullScreenDisplayBase::captionHtml(const QString &name, const QDateTime &shownDate)
{
    QString shownName = name;
    if (!shownName.isEmpty())
        shownName[0] = shownName[0].toUpper();
    const QString date
        = QLocale(QLocale::English).toString(shownDate, QStringLiteral("dd MMM yyyy H:mm"));
    return QStringLiteral("<html><b><font color=\"white\">%1</font></b><br>"
                          "<font color=\"#cccccc\">%2</font></html>")
        .arg(shownName.toHtmlEscaped(), date.toHtmlEscaped());
}

void FullScreenDisplayBase::buildCaption(User *user)
{
    connect(user, &User::updated, this, &FullScreenDisplayBase::setAvatarOnline,
            Qt::UniqueConnection);
    setAvatarOnline();
    // One caption label, updated by later reports.
    if (!m_captionLabel) {
        m_captionLabel = new QLabel(this);
        QFont font = m_captionLabel->font();
        font.setPixelSize(px13);
        m_captionLabel->setFont(font);
        m_captionLabel->setTextFormat(Qt::RichText);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const int local = int(now.offsetFromUtc());
    std::optional<int> company;
    if (Company *current = Globals::instance().currentCompany())
        company = current->timezoneOffset();
    m_captionLabel->setText(captionHtml(user->name(), companyTime(m_date, local, company)));
    m_captionLabel->adjustSize();
    const int m = roundHalfAway(scaledPx(36) / 3.0);
    m_captionLabel->move(m + m_avatarLabel->width() - 1 + px10, m);
    m_captionLabel->show();
    raiseLater(m_captionLabel);
}

void FullScreenDisplayBase::onDownloadClicked()
{
    emit downloadSig();
}

void FullScreenDisplayBase::setAvatarOnline()
{
    if (User *user = Globals::instance().usersCache()->user(int(m_userId)))
        m_avatarLabel->setPixmap(user->avatarWithStatus(QSize(scaledPx(36), scaledPx(36))));
}

void FullScreenDisplayBase::onEscape()
{
    if (m_blockClose)
        return;
    if (isEditMode()) {
        emit editMode(false);
        return;
    }
    close();
}

void FullScreenDisplayBase::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit clicked();
        return;
    }
    event->ignore();
}

void FullScreenDisplayBase::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
