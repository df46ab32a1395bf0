#pragma once

#include "api/drawimg.h"
#include "api/getapi.h"

#include <QList>

// Lists the screenshots (or videos) the user keeps on the service
// ("draw-screens/index"), one page at a time.
class GetDrawImageAPI : public GetAPI
{
    Q_OBJECT

public:
    enum MediaType { Image = 0, Video = 1 };

    explicit GetDrawImageAPI(QObject *parent = nullptr);

    // Also empties the list.
    void setParams(int perPage, int page = 1);
    void setMediaType(int type) { m_mediaType = type; }

    // The entries of the replies since the last setParams.
    QList<DrawImg> &drawImages() { return m_drawImages; }
    // Whether the last reply held the list: a body that is no JSON, or JSON
    // without "draw_screens", gives no entries without saying that there
    // are none. False from setParams until a reply is read.
    bool listRead() const { return m_listRead; }

    // The entries of one reply body, in its order; error tells why a body
    // without the list gave none (empty otherwise). Any thread.
    static QList<DrawImg> readEntries(const QByteArray &body, QString *error);

protected:
    QNetworkRequest request() override;
    // Lists run to hundreds of entries: they are read on a worker thread.
    void parse(const QByteArray &body) override;

private:
    int m_perPage = 5;
    int m_page = 1;
    int m_mediaType = Image;
    QList<DrawImg> m_drawImages;
    bool m_listRead = false;
};
