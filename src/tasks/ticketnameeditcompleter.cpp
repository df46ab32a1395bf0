#include "ticketnameeditcompleter.h"

#include "core/globals.h"
#include "tasks/ticketcategorycomboboxdelegate.h"
#include "tasks/ticketcategorytableview.h"
#include "widgets/customcompliter.h"
#include "widgets/eventfilters.h"
#include "widgets/listproxymodel.h"
#include "widgets/popupmask.h"
#include "widgets/uimetrics.h"

#include <QCompleter>
#include <QDebug>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStringListModel>
#include <QTimer>

namespace {

constexpr int kVisibleItems = 5;

const QString kPopupStyle = QStringLiteral(
    "QTableView { color: black; background: transparent; }"
    "QAbstractScrollArea { border-radius: %1px; padding: 1px; border: 1px solid #dddddd; "
    "background-color: transparent; }");

} // namespace

TicketNameEditCompleter::TicketNameEditCompleter(QWidget *parent)
    : QLineEdit(parent)
    , m_tags(new QStringListModel(this))
    , m_prefixCompleter(new QCompleter(m_tags, this))
{
    m_prefixCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    setMaxLength(kMaxLength);
    connect(this, &QLineEdit::textEdited, this, &TicketNameEditCompleter::onTextEdited,
            Qt::DirectConnection);
    setUpPopup();
    watchMainWindow();
}

void TicketNameEditCompleter::setUpPopup()
{
    m_popup = new TicketCategoryTableView(this);
    m_completer = new CustomCompliter(this);
    m_grid = new ListProxyModel(TicketCategoryTableView::kRows, this);
    m_grid->setSourceModel(m_prefixCompleter->completionModel());

    m_completer->setModel(m_grid);
    m_completer->setMaxVisibleItems(kVisibleItems);
    m_completer->setPopup(m_popup);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    setCompleter(m_completer);
    completer()->setPopup(m_popup);
    m_completer->setWrapAround(false);

    auto *delegate = new TicketCategoryComboBoxDelegate(m_completer);
    delegate->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    delegate->setFillSelected(true);
    m_popup->setItemDelegate(delegate);

    QFont font = m_popup->font();
    font.setPixelSize(int(scaledPx(41) / 2.2));
    m_popup->setFont(font);
    m_popup->horizontalHeader()->hide();
    m_popup->verticalHeader()->hide();
    m_popup->horizontalHeader()->setStretchLastSection(false);
    m_popup->verticalHeader()->setStretchLastSection(false);
    m_popup->setAutoScroll(false);
    m_popup->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_popup->setAttribute(Qt::WA_TranslucentBackground);
    PopupMask::install(m_popup, m_popup);

    // A white card with a grey border behind the cells, in place of the
    // frame.
    QWidget *popup = m_popup;
    popup->installEventFilter(new PaintEventFilter(popup, [popup](QPaintEvent *) {
        QPainter painter(popup);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(borderColor);
        painter.drawRoundedRect(
            QRectF(px1 + 0.5, px1 + 0.5, popup->width() - px2, popup->height() - px2), cornerRadius,
            cornerRadius);
        return true;
    }));
    m_popup->setStyleSheet(kPopupStyle.arg(cornerRadius));
}

// The pop-up goes with the main window when that closes; the close itself
// goes on. Before sign-in there may be no main window to watch.
void TicketNameEditCompleter::watchMainWindow()
{
    QWidget *window = Globals::instance().mainWindow();
    if (!window) {
        qDebug() << "TicketNameEditCompleter: no main window to follow";
        return;
    }
    QPointer<TicketCategoryTableView> popup = m_popup;
    window->installEventFilter(new EventFilter(this, QEvent::Close, [popup](QEvent *) {
        if (popup)
            popup->hide();
        return false;
    }));
}

void TicketNameEditCompleter::setCompletionList(const QStringList &tags)
{
    m_tags->setStringList(tags);
}

void TicketNameEditCompleter::setInitialText(const QString &text)
{
    m_initialText = text;
    setText(text);
    setCursorPosition(0);
}

void TicketNameEditCompleter::restoreInitialText()
{
    setText(m_initialText);
}

// A name longer than the field holds shows cut to its maximum length; that
// cut is the field's own doing and changes nothing.
bool TicketNameEditCompleter::isTextChanged() const
{
    return text().compare(m_initialText.left(maxLength()), Qt::CaseInsensitive) != 0;
}

bool TicketNameEditCompleter::isPopupVisible() const
{
    return m_completer->popup()->isVisible();
}

void TicketNameEditCompleter::setTagMode(bool on)
{
    setTagModeQuiet(on);
    if (on)
        QTimer::singleShot(kTagModeClearMs, this, &QLineEdit::clear);
}

void TicketNameEditCompleter::setTagModeQuiet(bool on)
{
    m_tagMode = on;
    m_completer->setTagMode(on);
}

// The tag names are filtered by the simplified text; the field's own
// completion then matches the raw text against the filtered grid.
void TicketNameEditCompleter::onTextEdited(const QString &text)
{
    if (m_tagMode)
        return;
    const QString prefix = text.simplified();
    m_prefixCompleter->setCompletionPrefix(prefix);
    announceAddTag(prefix);
}

// No add-tag control for a text shorter than 2 characters or one that names
// a tag already.
void TicketNameEditCompleter::announceAddTag(const QString &prefix)
{
    if (prefix.size() < 2) {
        emit addtag(true);
        return;
    }
    const bool known
        = m_prefixCompleter->currentCompletion().compare(prefix, Qt::CaseInsensitive) == 0;
    emit addtag(known);
}

void TicketNameEditCompleter::mousePressEvent(QMouseEvent *event)
{
    if (!isReadOnly() && event->button() == Qt::LeftButton) {
        if (text().isEmpty()) {
            m_prefixCompleter->setCompletionPrefix(QString());
            m_completer->setCompletionPrefix(QString());
            m_completer->complete();
            emit allComplitition();
        } else if (!m_tagMode) {
            announceAddTag(text().simplified());
        }
    }
    QLineEdit::mousePressEvent(event);
}
