#include "media/fracfps.h"

#include <QDataStream>
#include <QDebug>
#include <QtNumeric>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

__extension__ using Wide = __int128;

struct Ratio
{
    qint64 num;
    qint64 den;
};

quint64 magnitude(qint64 value)
{
    return value < 0 ? 0 - quint64(value) : quint64(value);
}

// The fraction n/d in lowest terms with a positive denominator. Works on
// magnitudes so that the smallest 64-bit value is handled without overflow;
// a result that does not fit (such as -2^63 / -1) is the invalid 0/0.
Ratio normalised(qint64 n, qint64 d)
{
    if (d == 0)
        return {0, 0};
    if (n == 0)
        return {0, 1};
    const bool negative = (n < 0) != (d < 0);
    quint64 un = magnitude(n);
    quint64 ud = magnitude(d);
    const quint64 g = std::gcd(un, ud);
    un /= g;
    ud /= g;
    const quint64 max = quint64(std::numeric_limits<qint64>::max());
    if (ud > max || un > max + (negative ? 1 : 0))
        return {0, 0};
    const qint64 num = negative ? -qint64(un - 1) - 1 : qint64(un);
    return {num, qint64(ud)};
}

bool mul(qint64 a, qint64 b, qint64 *result)
{
    return !__builtin_mul_overflow(a, b, result);
}

// n1 * d2 + sign * n2 * d1 over d1 * d2, or 0/0 when a step overflows.
FracFps combine(const FracFps &a, const FracFps &b, int sign)
{
    qint64 left, right, sum, den;
    if (!mul(a.num(), b.den(), &left) || !mul(b.num(), a.den(), &right)
        || !mul(a.den(), b.den(), &den))
        return FracFps(0, 0);
    const bool overflow = sign > 0 ? __builtin_add_overflow(left, right, &sum)
                                   : __builtin_sub_overflow(left, right, &sum);
    return overflow ? FracFps(0, 0) : FracFps(sum, den);
}

void registerMetaType()
{
    static const bool registered = [] {
        qRegisterMetaType<FracFps>("FracFps");
        qRegisterMetaTypeStreamOperators<FracFps>("FracFps");
        QMetaType::registerEqualsComparator<FracFps>();
        QMetaType::registerDebugStreamOperator<FracFps>();
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

class FracFpsPrivate
{
public:
    qint64 num = 0;
    qint64 den = 0;
};

FracFps::FracFps(QObject *parent)
    : QObject(parent)
    , d(new FracFpsPrivate)
{
    registerMetaType();
}

FracFps::FracFps(const FracFps &other)
    : QObject()
    , d(new FracFpsPrivate(*other.d))
{
    registerMetaType();
}

FracFps::FracFps(qint64 num, qint64 den)
    : FracFps()
{
    setNumDen(num, den);
}

FracFps::FracFps(const QString &fracString)
    : FracFps()
{
    setNumDen(fracString);
}

FracFps::~FracFps()
{
    delete d;
}

FracFps &FracFps::operator=(const FracFps &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

bool FracFps::operator==(const FracFps &other) const
{
    if (!d->den || !other.d->den)
        return !d->den && !other.d->den;
    return Wide(d->num) * other.d->den == Wide(other.d->num) * d->den;
}

bool FracFps::operator!=(const FracFps &other) const
{
    return !(*this == other);
}

FracFps FracFps::operator*(const FracFps &other) const
{
    qint64 num, den;
    if (!mul(d->num, other.d->num, &num) || !mul(d->den, other.d->den, &den))
        return FracFps(0, 0);
    return FracFps(num, den);
}

FracFps::operator bool() const
{
    return isValid();
}

FracFps::operator QString() const
{
    return toString();
}

FracFps *FracFps::create()
{
    return new FracFps();
}

FracFps *FracFps::create(const FracFps &other)
{
    return new FracFps(other);
}

FracFps *FracFps::create(qint64 num, qint64 den)
{
    return new FracFps(num, den);
}

FracFps *FracFps::create(const QString &fracString)
{
    return new FracFps(fracString);
}

QVariant FracFps::createVariant(qint64 num, qint64 den)
{
    return QVariant::fromValue(FracFps(num, den));
}

qint64 FracFps::num() const
{
    return d->num;
}

qint64 FracFps::den() const
{
    return d->den;
}

bool FracFps::isValid() const
{
    return d->den != 0;
}

double FracFps::value() const
{
    if (!d->den)
        return qQNaN();
    return double(d->num) / double(d->den);
}

qint64 FracFps::fastValue() const
{
    return d->den ? d->num / d->den : 0;
}

QString FracFps::toString() const
{
    return QStringLiteral("%1/%2").arg(d->num).arg(d->den);
}

QVariant FracFps::toVariant() const
{
    return QVariant::fromValue(*this);
}

FracFps FracFps::invert() const
{
    return FracFps(d->den, d->num);
}

void FracFps::setNumDen(qlonglong num, qlonglong den)
{
    const Ratio target = normalised(num, den);
    if (target.num == d->num && target.den == d->den)
        return;

    if (!target.den) {
        if (d->num) {
            d->num = 0;
            emit numChanged(0);
        }
        d->den = 0;
        emit denChanged(0);
        emit isValidChanged(false);
    } else {
        if (target.num != d->num) {
            d->num = target.num;
            emit numChanged(d->num);
        }
        if (target.den != d->den) {
            if (!d->den)
                emit isValidChanged(true);
            d->den = target.den;
            emit denChanged(d->den);
        }
    }
    emit valueChanged(value());
    emit stringChanged(toString());
}

void FracFps::setNumDen(const QString &fracString)
{
    const QString text = fracString.trimmed();
    const int slash = text.indexOf(QLatin1Char('/'));
    bool ok = false;
    if (slash <= 0) {
        const qint64 value = text.toLongLong(&ok);
        ok ? setNumDen(value, 1) : setNumDen(0, 0);
        return;
    }
    const qint64 num = text.left(slash).trimmed().toLongLong(&ok);
    const QString rest = text.mid(slash + 1);
    if (!ok || rest.isEmpty()) {
        setNumDen(0, 0);
        return;
    }
    const qint64 den = rest.trimmed().toLongLong(&ok);
    ok &&den > 0 ? setNumDen(num, den) : setNumDen(0, 0);
}

void FracFps::setNum(qlonglong num)
{
    setNumDen(num, d->den);
}

void FracFps::setDen(qlonglong den)
{
    setNumDen(d->num, den);
}

void FracFps::resetNum()
{
    setNum(0);
}

void FracFps::resetDen()
{
    setDen(0);
}

FracFps operator/(const FracFps &a, const FracFps &b)
{
    qint64 num, den;
    if (!__builtin_mul_overflow(a.num(), b.den(), &num)
        && !__builtin_mul_overflow(a.den(), b.num(), &den))
        return FracFps(num, den);
    return FracFps(0, 0);
}

FracFps operator+(const FracFps &a, const FracFps &b)
{
    return combine(a, b, 1);
}

FracFps operator-(const FracFps &a, const FracFps &b)
{
    return combine(a, b, -1);
}

FracFps operator*(int k, const FracFps &a)
{
    qint64 num;
    if (__builtin_mul_overflow(qint64(k), a.num(), &num))
        return FracFps(0, 0);
    return FracFps(num, a.den());
}

FracFps operator*(double x, const FracFps &a)
{
    // Beyond about ±9.2e18 the rounded product no longer fits in 64 bits.
    const double product = x * double(a.num());
    if (!(std::fabs(product) < 9.2e18))
        return FracFps(0, 0);
    return FracFps(qRound64(product), a.den());
}

FracFps operator/(int k, const FracFps &a)
{
    return k * a.invert();
}

QDataStream &operator<<(QDataStream &ostream, const FracFps &frac)
{
    return ostream << qint64(frac.num()) << qint64(frac.den());
}

QDataStream &operator>>(QDataStream &istream, FracFps &frac)
{
    qint64 num = 0;
    qint64 den = 0;
    istream >> num >> den;
    if (istream.status() == QDataStream::Ok)
        frac = FracFps(num, den);
    return istream;
}

QDebug operator<<(QDebug debug, const FracFps &frac)
{
    debug.nospace() << "FracFps(" << frac.num() << "," << frac.den() << ")";
    return debug.space();
}
