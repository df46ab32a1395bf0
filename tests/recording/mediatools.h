#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The ffmpeg and ffprobe programs, run by absolute path, for making test
// clips and reading back what the code under test wrote.
namespace mediatools {

QString ffmpegPath();
QString ffprobePath();

// Runs the program; returns its standard output, or a null array when it
// could not start or exited with an error (the error goes to the test log).
QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs = 60000);

// ffprobe -show_format -show_streams as JSON.
QJsonObject probe(const QString &file);
// One object per packet of the stream selector ("v:0", "a:0").
QList<QJsonObject> packets(const QString &file, const QString &stream);
// One object per decoded frame of the stream selector.
QList<QJsonObject> frames(const QString &file, const QString &stream);
// Decoded frames counted by ffprobe.
int frameCount(const QString &file, const QString &stream);
// Makes a clip from a lavfi source with extra arguments; true on success.
bool makeClip(const QString &file, const QString &source, const QStringList &extra);
// The first video frame as ffmpeg turns it into BGR0 with the fast
// bilinear scaler.
QImage firstFrame(const QString &file, int width, int height);
// Every video frame (or the first maxFrames) decoded the same way; empty
// when the file does not decode to frames of that size.
QList<QImage> videoFrames(const QString &file, int width, int height, int maxFrames = -1);
// Writes an executable shell script (a stand-in for a program); true on success.
bool writeScript(const QString &path, const QByteArray &body);
// The top-level atom types of an MP4 file, in file order.
QList<QByteArray> topLevelAtoms(const QString &file);

} // namespace mediatools
