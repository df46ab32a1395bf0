#pragma once

#include <algorithm>

// Min, median and max over a benchmark's rounds; -1 each when no round was
// measured. Values is a QVector<double> or a std::vector<double>.
struct Spread
{
    double min = -1;
    double median = -1;
    double max = -1;
};

template<typename Values> Spread spreadOf(Values values)
{
    Spread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    spread.min = values.front();
    spread.median = values[values.size() / 2];
    spread.max = values.back();
    return spread;
}
