#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class CustomCompliter;
class ListProxyModel;
class QCompleter;
class QStringListModel;
class TicketCategoryTableView;

// The field in which a task's name is typed. While the user types the start
// of a name it suggests existing tags in a grid of up to 5 rows by 3
// columns, and tells the owner through addtag() whether an add-tag control
// is worth showing for the typed text; a click into the empty field offers
// every tag. In tag mode (the task carries a tag already) nothing is
// suggested. The owner commits a changed name itself.
class TicketNameEditCompleter : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 64;
    static constexpr int kTagModeClearMs = 50;

    explicit TicketNameEditCompleter(QWidget *parent = nullptr);

    void setCompletionList(const QStringList &tags);
    void setInitialText(const QString &text);
    QString initialText() const { return m_initialText; }
    void restoreInitialText();
    // A change of letter case only is no change.
    bool isTextChanged() const;
    bool isPopupVisible() const;
    bool isTagMode() const { return m_tagMode; }
    // Turned on, the field is cleared shortly after.
    void setTagMode(bool on);
    void setTagModeQuiet(bool on);

    TicketCategoryTableView *popupView() const { return m_popup; }

signals:
    void addtag(bool hide = false);
    void allComplitition();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onTextEdited(const QString &text);
    void announceAddTag(const QString &prefix);
    void setUpPopup();
    void watchMainWindow();

    QStringListModel *m_tags;
    QCompleter *m_prefixCompleter;
    CustomCompliter *m_completer = nullptr;
    ListProxyModel *m_grid = nullptr;
    TicketCategoryTableView *m_popup = nullptr;
    QString m_initialText;
    bool m_tagMode = false;
};
