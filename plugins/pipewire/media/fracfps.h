#pragma once

#include <QMetaType>
#include <QObject>
#include <QVariant>

class QDataStream;
class QDebug;
class FracFpsPrivate;

// A rational number held in lowest terms with a positive denominator: the
// frame rate of a stream and the time base of a packet. 0/0 is the invalid
// fraction, zero is 0/1. Copies carry the value only.
class FracFps : public QObject
{
    Q_OBJECT

public:
    explicit FracFps(QObject *parent = nullptr);
    FracFps(const FracFps &other);
    FracFps(qint64 num, qint64 den);
    explicit FracFps(const QString &fracString);
    ~FracFps() override;

    FracFps &operator=(const FracFps &other);
    bool operator==(const FracFps &other) const;
    bool operator!=(const FracFps &other) const;
    FracFps operator*(const FracFps &other) const;
    explicit operator bool() const;
    explicit operator QString() const;

    static FracFps *create();
    static FracFps *create(const FracFps &other);
    static FracFps *create(qint64 num, qint64 den);
    static FracFps *create(const QString &fracString);
    static QVariant createVariant(qint64 num, qint64 den);

    qint64 num() const;
    qint64 den() const;
    bool isValid() const;
    double value() const;
    qint64 fastValue() const;
    QString toString() const;
    QVariant toVariant() const;
    FracFps invert() const;

signals:
    void numChanged(qlonglong num);
    void denChanged(qlonglong den);
    void isValidChanged(bool valid);
    void valueChanged(double value);
    void stringChanged(const QString &string);

public slots:
    void setNumDen(qlonglong num, qlonglong den);
    void setNumDen(const QString &fracString);
    void setNum(qlonglong num);
    void setDen(qlonglong den);
    void resetNum();
    void resetDen();

private:
    FracFpsPrivate *d;
};

FracFps operator/(const FracFps &a, const FracFps &b);
FracFps operator+(const FracFps &a, const FracFps &b);
FracFps operator-(const FracFps &a, const FracFps &b);
FracFps operator*(int k, const FracFps &a);
FracFps operator*(double x, const FracFps &a);
FracFps operator/(int k, const FracFps &a);

QDataStream &operator<<(QDataStream &ostream, const FracFps &frac);
QDataStream &operator>>(QDataStream &istream, FracFps &frac);
QDebug operator<<(QDebug debug, const FracFps &frac);

Q_DECLARE_METATYPE(FracFps)
