#pragma once

#include <QCompleter>

// The completer of the task-name field: it shows its suggestions as a grid
// (a TicketCategoryTableView over a ListProxyModel). In tag mode it matches
// nothing that was typed; the chosen text is the popup's current cell in
// any column; the popup walks the grid with Up and Down itself.
class CustomCompliter : public QCompleter
{
    Q_OBJECT

public:
    // No completion text ever begins with it: the prefix of tag mode.
    static QString tagModePrefix();

    explicit CustomCompliter(QObject *parent = nullptr);

    bool isTagMode() const { return m_tagMode; }
    void setTagMode(bool on) { m_tagMode = on; }

    QStringList splitPath(const QString &path) const override;
    QString pathFromIndex(const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_tagMode = false;
};
