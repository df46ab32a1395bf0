#include "joinprojectnotification.h"

#include "widgets/uimetrics.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The briefcase glyph of the program's icon font: the company switcher.
constexpr ushort briefcaseGlyph = 0xe863;
constexpr int frameIndent = 40;

// One frameless band of the page: a frame added to the page's column, with
// a box layout of no spacing around its contents.
template<typename Box>
Box *addBand(QVBoxLayout *page, const char *name, const QMargins &margins,
             QSizePolicy::Policy horizontal = QSizePolicy::Preferred,
             QSizePolicy::Policy vertical = QSizePolicy::Preferred)
{
    auto *frame = new QFrame(page->parentWidget());
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setSizePolicy(horizontal, vertical);
    auto *layout = new Box(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(margins);
    page->addWidget(frame);
    return layout;
}

QString accessText()
{
    const QString items[] = {
        JoinProjectNotification::tr("All tasks in the project"),
        JoinProjectNotification::tr("Chat"),
        JoinProjectNotification::tr("Tasks creation"),
        JoinProjectNotification::tr("Unlimited conversations"),
        JoinProjectNotification::tr("Push notifications"),
        JoinProjectNotification::tr("Instant messenger"),
        JoinProjectNotification::tr("Mouse and keyboard activity tracker"),
    };
    QString text = QStringLiteral("<html><head> <style> p.big {line-height: 0.8;} </style></head>"
                                  "<body><p class=big ><b>%1</b><br/></p>")
                       .arg(JoinProjectNotification::tr("You have access to:"));
    for (const QString &item : items)
        text += QStringLiteral("<p>&nbsp;&nbsp;&nbsp;&bull;&nbsp;&nbsp;%1</p>").arg(item);
    return text + QStringLiteral("</body></html>");
}

} // namespace

JoinProjectNotification::JoinProjectNotification(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("JoinProjectNotification"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);

    const QMargins indented(frameIndent, 0, 0, 0);
    auto *titleLayout = addBand<QHBoxLayout>(layout, "frame_5", QMargins(0, 0, 0, 10));
    m_title = new QLabel(titleLayout->parentWidget());
    m_title->setObjectName(QStringLiteral("label"));
    m_title->setStyleSheet(QStringLiteral("color:  #C44512;"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMargin(0);
    titleLayout->addWidget(m_title);

    auto *useLayout = addBand<QHBoxLayout>(layout, "frame", indented, QSizePolicy::Preferred,
                                           QSizePolicy::Maximum);
    m_use = new QLabel(useLayout->parentWidget());
    m_use->setObjectName(QStringLiteral("labelUse"));
    QFont useFont = m_use->font();
    useFont.setPointSize(11);
    useFont.setKerning(false);
    m_use->setFont(useFont);
    m_use->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_use->setMargin(0);
    m_use->setIndent(-1);
    useLayout->addWidget(m_use);

    layout->addSpacerItem(new QSpacerItem(20, px30, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *buttonLayout = addBand<QVBoxLayout>(layout, "frame_2", indented, QSizePolicy::Maximum,
                                              QSizePolicy::Maximum);
    m_okButton = new QPushButton(buttonLayout->parentWidget());
    m_okButton->setObjectName(QStringLiteral("buttonOk"));
    m_okButton->setCursor(Qt::PointingHandCursor);
    m_okButton->setFixedSize(scaledPx(135), scaledPx(42));
    m_okButton->setStyleSheet(
        QStringLiteral("QPushButton { background: #c44512; color: white; border-radius: %1px; "
                       "border-width: 0px; border-color: transparent; padding-top: %2px; "
                       "padding-bottom: %2px; padding-left: %3px; padding-right: %3px; }"
                       "QPushButton:hover { background: #d57b57; }"
                       "QPushButton:disabled { background: darkgrey; }")
            .arg(px3)
            .arg(px8)
            .arg(scaledPx(26)));
    buttonLayout->addWidget(m_okButton);

    layout->addSpacerItem(new QSpacerItem(20, px45, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *accessLayout = addBand<QHBoxLayout>(layout, "frame_3", indented);
    m_access = new QLabel(accessLayout->parentWidget());
    m_access->setObjectName(QStringLiteral("labelAccess"));
    accessLayout->addWidget(m_access);

    // The title and the list are drawn in the navigation help's face, at
    // their own sizes.
    QFont titleFont = m_use->font();
    titleFont.setStyleStrategy(QFont::PreferQuality);
    titleFont.setHintingPreference(QFont::PreferFullHinting);
    QFont accessFont = titleFont;
    titleFont.setPixelSize(px20);
    accessFont.setPixelSize(px16);
    m_title->setFont(titleFont);
    m_access->setFont(accessFont);

    connect(m_okButton, &QPushButton::clicked, this, &JoinProjectNotification::clicked);
    retranslate();
}

QString JoinProjectNotification::titleText(const QStringList &projectNames,
                                           const QString &companyName)
{
    QStringList names;
    names.reserve(projectNames.size());
    for (const QString &name : projectNames)
        names << name.toHtmlEscaped();
    const QString plural = projectNames.size() >= 2 ? QStringLiteral("s") : QString();
    // One pass: a place marker inside a name is not filled again.
    return tr("<html><head> <style> p.big {line-height: 1.2;} </style></head><body>"
              "<p class=big >You got access to <b> %1 </b> project%2 <br> owned by %3 company</p>"
              "</body></html>")
        .arg(names.join(QStringLiteral(", ")), plural, companyName.toHtmlEscaped());
}

void JoinProjectNotification::setProjects(const QStringList &projectNames,
                                          const QString &companyName)
{
    m_projectNames = projectNames;
    m_companyName = companyName;
    m_projectsSet = true;
    m_title->setText(titleText(m_projectNames, m_companyName));
}

void JoinProjectNotification::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void JoinProjectNotification::retranslate()
{
    m_use->setText(
        tr("<html><head> <style> p.big {line-height: 1.5;} </style></head><body><p class=big >"
           "Use left menu icons to switch between projects<br/>Use briefcase <span style = "
           "\"font-family:Fontello; color:#595959; \" >&nbsp; %1 &nbsp;</span> icon at the bottom "
           "of leftside menu to switch between companies</p></body></html>")
            .arg(QChar(briefcaseGlyph)));
    m_access->setText(accessText());
    m_okButton->setText(tr("Okay"));
    if (m_projectsSet)
        m_title->setText(titleText(m_projectNames, m_companyName));
    else
        m_title->setText(titleText({tr("New")}, tr("your")));
}
