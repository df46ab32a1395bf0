#include "libavsupport.h"

#include <QCoreApplication>
#include <QDebug>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>

QString avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

QString recorderStartErrorText(int code)
{
    return code != 0 ? avErrorText(code)
                     : QCoreApplication::translate("Recording", "the screen could not be captured");
}

namespace {

void forwardLibavMessage(void *object, int level, const char *format, va_list args)
{
    if (level > AV_LOG_INFO)
        return;
    char message[1024];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(message, sizeof message, format, copy);
    va_end(copy);

    const char *item = "?";
    if (object) {
        AVClass *avClass = *static_cast<AVClass **>(object);
        if (avClass && avClass->item_name)
            item = avClass->item_name(object);
    }
    const QString text = QStringLiteral("[FFmpeg:%1] %2")
                             .arg(QString::fromLatin1(item), QString::fromLocal8Bit(message))
                             .trimmed();
    qDebug().noquote() << text;
}

} // namespace

void installLibavLogCallback()
{
    av_log_set_callback(forwardLibavMessage);
}
