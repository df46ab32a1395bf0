#include "settingsfixture.h"

#include "core/globalactions.h"
#include "core/globals.h"
#include "core/settingswriter.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

int FakeUploader::created = 0;
int FakeUploader::destroyed = 0;
QList<QColor> FakeUploader::sent;

FakeUploader::FakeUploader(Settings *settings)
    : settings(settings)
{
    ++created;
}

FakeUploader::~FakeUploader()
{
    ++destroyed;
}

void FakeUploader::upload()
{
    sent << settings->rectangleColor();
}

void SettingsFixture::setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vantoral"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavo"));
}

void SettingsFixture::reset()
{
    destroy();
    // The last save lands before the file goes.
    SettingsWriter::shared().flush();
    QSettings().clear();
    Globals::instance().setUninstalling(false);
    Globals::instance().setAllowMovingVideorecFrame(true);
    FakeUploader::created = FakeUploader::destroyed = 0;
    FakeUploader::sent.clear();
}

void SettingsFixture::destroy()
{
    settings.reset();
}

Settings *SettingsFixture::create(const Settings::Defaults &metrics)
{
    settings.reset();
    settings = std::make_unique<Settings>(metrics);
    settings->setUploaderFactory([](Settings *s) { return std::make_unique<FakeUploader>(s); });
    return settings.get();
}

void SettingsFixture::writeStore(const QVariantMap &values)
{
    // Nothing handed to the writer earlier lands over these.
    SettingsWriter::shared().flush();
    QSettings store;
    store.beginGroup(QStringLiteral("AppSettings"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
}

QString keyText(const QKeySequence &sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

QString desktopFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// The file once the writer has written what it was given.
QByteArray settingsFileBytes()
{
    SettingsWriter::shared().flush();
    QSettings store;
    store.sync();
    QFile file(store.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList actionTexts()
{
    GlobalActions *a = Globals::instance().actions();
    return {a->startStopAction()->text(), a->screenshotAction()->text(),
            a->captureVideoAction()->text(), a->showMainWindowAction()->text()};
}
