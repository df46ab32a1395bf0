#pragma once

#include "api/putapi.h"
#include "core/settingsuploader.h"

#include <QJsonObject>

class Settings;

// Uploads the client settings ("settings-global/update"): 21 one-key objects
// built from the values Settings holds when the call is sent, as compact
// JSON. Settings creates it while uploading is enabled; the reply is not
// read.
class PutSettingsAPI : public PutAPI, public SettingsUploader
{
    Q_OBJECT

public:
    PutSettingsAPI(Settings *settings, QObject *parent = nullptr);

    // The document the upload sends, for the values settings holds now.
    static QJsonObject clientSettingsDocument(const Settings &settings);

    // A call sent while another is in flight waits for it. The document is
    // built when a call is sent, so one waiting call carries every change
    // made until then: no second one is queued.
    void upload() override;

protected:
    QNetworkRequest request() override;
    QByteArray body() override;
    void parse(const QByteArray &) override { }

private:
    Settings *m_settings;
};
