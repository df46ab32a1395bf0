#pragma once

#include <QLineEdit>

// An older inline editor of a task's name that renames the task on the
// service by itself when editing ends, and shows the old name again when the
// service does not take the new one.
class TicketNameLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxLength = 64;

    explicit TicketNameLineEdit(QWidget *parent = nullptr);

    void setName(const QString &name);
    QString name() const { return m_name; }
    void setTicketId(int id) { m_ticketId = id; }
    int ticketId() const { return m_ticketId; }

signals:
    void showCategory();
    void textAfterElide();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onEditingFinished();
    void rename(const QString &oldName);

    QString m_name;
    int m_ticketId = -1;
};
