#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The filters of a list request ("filters[<key>]" = value, sent in key
// order) and its sort keys ("sort", joined by ",").
using Filters = QMap<QString, QString>;
using Sortings = QStringList;
