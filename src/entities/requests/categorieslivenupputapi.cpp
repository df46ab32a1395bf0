#include "categorieslivenupputapi.h"

CategoriesLivenUpPutAPI::CategoriesLivenUpPutAPI(QObject *parent)
    : CategoryIdsPutAPI(QStringLiteral("categories/liven-up"), parent)
{ }
