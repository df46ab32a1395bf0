#pragma once

#include "widgets/lineeditwithfocusselection.h"

#include <QWidget>

class QPushButton;

// The small window with the address of a screenshot or recording just
// shared: the address in a read-only field, "Open" and "Copy". CTRL+C and
// CTRL+V pressed anywhere (the global hook) copy or open it while it shows.
// Copy and Open close the window; created with Qt::WA_DeleteOnClose it is
// then freed.
class LinkPreview : public QWidget
{
    Q_OBJECT

public:
    explicit LinkPreview(QWidget *parent = nullptr);

    void setLink(const QString &link);
    QString link() const { return m_link; }
    QPushButton *openButton() const { return m_openButton; }
    QPushButton *copyButton() const { return m_copyButton; }
    const LineEditWithFocusSelection &field() const { return m_field; }

    // The address as the program opens it: http or https with a host, or
    // an invalid URL.
    static QUrl openableUrl(const QString &link);

signals:
    void closed();

public slots:
    void showWindow();
    void copyLinkToBuffer();
    void openLinkInBrowser();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QString m_link;
    QPushButton *m_openButton;
    QPushButton *m_copyButton;
    LineEditWithFocusSelection m_field;
};
