#pragma once

#include <QTextBrowser>

// A read-only rich-text view that is always exactly as tall as its content:
// it never scrolls and fixes its height to the content on every resize.
// Links open in the desktop's handler when they are http, https or mailto
// links; with image loading on, http and https images come through the
// shared image downloader. The browser reads no local files: any other
// resource than the program's own compiled-in ones is refused and logged.
class TextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TextBrowser(QWidget *parent = nullptr);

    void enableImageLoading() { m_imageLoading = true; }
    bool isImageLoadingEnabled() const { return m_imageLoading; }
    int contentHeight() const;

    QSize sizeHint() const override;
    QVariant loadResource(int type, const QUrl &name) override;

signals:
    void blockHeightChanged(int blockNumber, int newHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void openLink(const QUrl &link);
    QVariant loadWebImage(const QUrl &url);

    bool m_imageLoading = false;
};
