#pragma once

#include "core/settings.h"

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

// Stands in for the settings request: records what each upload would send.
struct FakeUploader : SettingsUploader
{
    explicit FakeUploader(Settings *settings);
    ~FakeUploader() override;
    void upload() override;

    Settings *settings;
    static int created;
    static int destroyed;
    static QList<QColor> sent; // the rectangle colour of each upload
};

// A fresh settings store and hub state per test, and the one Settings object
// under test (its hot keys go with it, so the next test can register them).
class SettingsFixture
{
public:
    static void setIdentity();
    void reset();
    void destroy();
    Settings *create(const Settings::Defaults &metrics);
    static void writeStore(const QVariantMap &values);

    std::unique_ptr<Settings> settings;
};

QString keyText(const QKeySequence &sequence);
QString desktopFolderPath();
QByteArray settingsFileBytes();
// The texts of the start/stop, screenshot, capture-video and main-window actions.
QStringList actionTexts();
