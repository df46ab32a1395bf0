#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The page that tells the user they were given access to new projects of a
// company, how to switch between projects and companies, and what the access
// includes; "Okay" dismisses it.
class JoinProjectNotification : public QWidget
{
    Q_OBJECT

public:
    explicit JoinProjectNotification(QWidget *parent = nullptr);

    // Names the projects and their company in the title. Names are shown as
    // plain text, whatever markup or place markers they contain.
    void setProjects(const QStringList &projectNames, const QString &companyName);

    // The title's rich text for these names.
    static QString titleText(const QStringList &projectNames, const QString &companyName);

signals:
    void clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_title = nullptr;
    QLabel *m_use = nullptr;
    QLabel *m_access = nullptr;
    QPushButton *m_okButton = nullptr;
    QStringList m_projectNames;
    QString m_companyName;
    bool m_projectsSet = false;
};
